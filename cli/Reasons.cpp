#include "cli/Reasons.h"

#include <cstring>

#include "cli/Options.h"
#include "cli/Verdict.h"
#include "job/ReadBack.h"
#include "platform/rtl/IoCodes.h"

namespace morvane::cli {

namespace {

// The I/O table's text, with the system's reason where the table has none.
std::string Describe(const EInOutError& e) {
    const int err = ErrnoOfIoCode(e.ErrorCode());
    if (err == 0) return e.Message();
    return e.Message() + " (" + std::strerror(err) + ")";
}

// The core writes these as sentences for the windows' boxes; here they
// follow "morvane-cli: " in the command line's lower case.
std::string InLowerCase(std::string text) {
    if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z') text[0] += 'a' - 'A';
    return text;
}

}  // namespace

TReason ReasonOf(const std::exception_ptr& error, const std::string& output) {
    try {
        std::rethrow_exception(error);
    } catch (const EInOutError& e) {
        return {e.Path(), Describe(e)};
    } catch (const EFileRefused& e) {
        return {e.Path(), e.Message()};
    } catch (const EVerdictError& e) {
        return {"", WipeRefusal(e, output)};
    } catch (const EReadBackError& e) {
        return {"", InLowerCase(e.Message())};
    } catch (const EConvertError& e) {
        return {"", InLowerCase(e.Message())};
    } catch (const Exception& e) {
        // The components' and the job's own texts, about no single file.
        return {"", e.Message()};
    } catch (const std::exception& e) {
        return {"", e.what()};
    }
}

}  // namespace morvane::cli

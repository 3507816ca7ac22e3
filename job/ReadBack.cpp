#include "job/ReadBack.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/rtl/FileLock.h"
#include "platform/rtl/FullIo.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

namespace {

// The zero padding of the block layout is shorter than one block of 8 bytes.
constexpr std::size_t MaxPadding = 7;

// The source is read in pieces of this size.
constexpr std::size_t ComparePiece = 64 * 1024;

const char* const NotWiped = "; the source was not wiped";

[[noreturn]] void CouldNotReadBack(const std::string& why) {
    throw EReadBackError("The output could not be read back (" + why + ")" + NotWiped);
}

[[noreturn]] void DoesNotReadBack() {
    throw EReadBackError(std::string("The output does not read back to the source") + NotWiped);
}

// Compares the bytes it is given with the source's, in order.
class TComparer {
public:
    explicit TComparer(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) CouldNotReadBack(path + ": " + std::strerror(errno));
        // A read-back is a pass on the source too: no wipe may overwrite it meanwhile.
        try {
            LockSourceForReading(fd_, path);
        } catch (const EFileInUseError& e) {
            ::close(fd_);
            CouldNotReadBack(e.Message());
        }
    }
    // After an encryption the source is the plain text.
    ~TComparer() {
        WipeMemory(buffer_.data(), buffer_.size());
        ::close(fd_);
    }
    TComparer(const TComparer&) = delete;
    TComparer& operator=(const TComparer&) = delete;

    void Take(const std::uint8_t* data, std::size_t count) {
        while (count > 0) {
            if (used_ == have_ && !ended_) Fill();
            if (ended_) {
                // The source has ended: what comes now is the padding.
                padding_ += count;
                if (padding_ > MaxPadding || !std::all_of(data, data + count, [](std::uint8_t b) { return b == 0; }))
                    DoesNotReadBack();
                return;
            }
            const std::size_t n = std::min(count, have_ - used_);
            if (std::memcmp(data, buffer_.data() + used_, n) != 0) DoesNotReadBack();
            used_ += n;
            data += n;
            count -= n;
        }
    }

    // The inverse has ended: the source must have ended too.
    void Finish() {
        if (used_ == have_ && !ended_) Fill();
        if (!ended_) DoesNotReadBack();
    }

private:
    void Fill() {
        const TIoResult r = ReadFull(fd_, buffer_.data(), buffer_.size());
        if (r.Error != 0) CouldNotReadBack(path_ + ": " + std::strerror(r.Error));
        have_ = r.Done;
        used_ = 0;
        ended_ = r.Done == 0;
    }

    std::string path_;
    int fd_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(ComparePiece);
    std::size_t have_ = 0, used_ = 0, padding_ = 0;
    bool ended_ = false;
};

}  // namespace

void CheckReadsBack(const std::string& source, const std::function<void(const TByteSink& sink)>& inverse) {
    TComparer comparer(source);
    try {
        inverse([&comparer](const std::uint8_t* data, std::size_t count) { comparer.Take(data, count); });
    } catch (const EAbort&) {
        throw;
    } catch (const EReadBackError&) {
        throw;
    } catch (const Exception& e) {
        CouldNotReadBack(e.Message());
    }
    comparer.Finish();
}

}  // namespace morvane

#include "job/ReadBack.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "exec/Wipe.h"

namespace morvane {

namespace {

// The zero padding of the block layout is shorter than one block of 8 bytes.
constexpr std::size_t MaxPadding = 7;

// The files are compared in pieces of this size.
constexpr std::size_t ComparePiece = 64 * 1024;

const char* const NotWiped = "; the source was not wiped";

[[noreturn]] void CouldNotReadBack(const std::string& why) {
    throw EReadBackError("The output could not be read back (" + why + ")" + NotWiped);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The copy the inverse writes, in the source's folder (the same file system
// and the same hands as the source). Destroy wipes it and reports a failure;
// when the check is left by an exception the destructor does its best.
class TReadBackCopy {
public:
    explicit TReadBackCopy(const std::string& source) {
        std::string pattern = FolderOf(source) + "/.morvane-readback-XXXXXX";
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) CouldNotReadBack("cannot create a file beside " + source + ": " + std::strerror(errno));
        ::close(fd);
        path_ = pattern;
    }
    ~TReadBackCopy() {
        if (path_.empty()) return;
        try {
            WipeFile(path_, 0);
        } catch (const Exception&) {
            ::unlink(path_.c_str());  // already leaving by another error; the copy must not stay
        }
    }
    TReadBackCopy(const TReadBackCopy&) = delete;
    TReadBackCopy& operator=(const TReadBackCopy&) = delete;

    void Destroy() {
        const std::string path = std::move(path_);
        path_.clear();
        try {
            WipeFile(path, 0);
        } catch (const EWipeError& e) {
            ::unlink(path.c_str());
            throw EReadBackError("The read-back copy could not be wiped (" + e.Message() + ")" + NotWiped);
        }
    }

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class TReader {
public:
    explicit TReader(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) CouldNotReadBack(path + ": " + std::strerror(errno));
    }
    ~TReader() { ::close(fd_); }
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // Fills `buffer` as far as the file goes; returns the bytes read.
    std::size_t Read(std::vector<char>& buffer) {
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t n = ::read(fd_, buffer.data() + done, buffer.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) CouldNotReadBack(path_ + ": " + std::strerror(errno));
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

private:
    std::string path_;
    int fd_;
};

// True when `copy` is `source`, or `source` followed by at most MaxPadding zero bytes.
bool ReadsBack(const std::string& source, const std::string& copy) {
    TReader a(source);
    TReader b(copy);
    std::vector<char> bufA(ComparePiece), bufB(ComparePiece);
    for (;;) {
        const std::size_t nA = a.Read(bufA);
        const std::size_t nB = b.Read(bufB);
        if (nB < nA || std::memcmp(bufA.data(), bufB.data(), nA) != 0) return false;
        if (nA < ComparePiece) {
            // The source has ended: what the copy has left is the padding.
            std::size_t extra = nB - nA;
            if (!std::all_of(bufB.begin() + static_cast<std::ptrdiff_t>(nA),
                             bufB.begin() + static_cast<std::ptrdiff_t>(nB), [](char c) { return c == 0; }))
                return false;
            while (extra <= MaxPadding) {
                const std::size_t more = b.Read(bufB);
                if (more == 0) break;
                if (!std::all_of(bufB.begin(), bufB.begin() + static_cast<std::ptrdiff_t>(more),
                                 [](char c) { return c == 0; }))
                    return false;
                extra += more;
            }
            return extra <= MaxPadding;
        }
    }
}

}  // namespace

void CheckReadsBack(const std::string& source, const std::string& output,
                    const std::function<void(const std::string& from, const std::string& to)>& inverse) {
    TReadBackCopy copy(source);
    try {
        inverse(output, copy.Path());
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        CouldNotReadBack(e.Message());
    }
    const bool same = ReadsBack(source, copy.Path());
    copy.Destroy();
    if (!same) throw EReadBackError(std::string("The output does not read back to the source") + NotWiped);
}

}  // namespace morvane

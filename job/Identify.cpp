/*
 * Finds plausible settings for a headerless file by decrypting its start with each candidate and
 * judging the output. The start is read once into memory files, which are rewound for each pass;
 * the passes are ordinary decryption jobs whose output is thrown away. A long file is screened on
 * a short prefix first, and only candidates not judged random there go on to the full sample. The
 * plausible ones are sorted by strength of evidence, and the undecrypted bytes get a verdict of
 * their own for comparison.
 */
#include "job/Identify.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "job/FileJob.h"
#include "platform/rtl/FullIo.h"
#include "platform/rtl/IoCodes.h"
#include "platform/rtl/UntypedFile.h"

namespace morvane {

namespace {

constexpr std::uint8_t CommonRounds[] = {8, 12, 16, 20};

// The first bytes of the file in an unnamed file of memory, which each pass
// reads as the command line's passes read standard input. They are cipher
// text: nothing secret is written.
class TMemoryFile {
public:
    explicit TMemoryFile(const std::vector<std::uint8_t>& bytes)
        : fd_(::memfd_create("morvane-identify", MFD_CLOEXEC)) {
        if (fd_ < 0) RaiseIoError(errno, "memfd_create");
        // The destructor does not run when a constructor throws, so a failed write has to close
        // the descriptor here.
        if (const TIoResult r = WriteFull(fd_, bytes.data(), bytes.size()); r.Error != 0) {
            ::close(fd_);
            RaiseIoError(r.Error, "memfd_create");
        }
    }
    ~TMemoryFile() { ::close(fd_); }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;
    // At its start again, for the next pass to read it whole.
    int Rewound() const {
        // The passes share one descriptor and its offset, which a pass leaves past the bytes it
        // read. The descriptor stays owned by this object.
        if (::lseek(fd_, 0, SEEK_SET) != 0) RaiseIoError(errno, "memfd_create");
        return fd_;
    }

private:
    int fd_;
};

std::vector<std::uint8_t> ReadHead(const std::string& path) {
    TUntypedFile file;
    file.ResetSource(path, true);
    std::vector<std::uint8_t> head(IdentifyBytes);
    // A file shorter than the buffer shrinks it to the bytes read, down to none for an empty file.
    head.resize(file.BlockRead(head.data(), head.size()));
    file.Close();
    return head;
}

// What libmagic cannot tell: the screening needs none of it.
class TNoMagic final : public IFileMagic {
public:
    std::optional<std::string> Describe(const std::uint8_t*, std::size_t) override { return std::nullopt; }
    std::string Problem() override { return "not asked"; }
};

// `path` names the file in messages; the bytes are read from `bytes`.
TVerdict Try(const TCandidate& c, const std::string& key, const std::string& path, const TMemoryFile& bytes,
             IFileMagic& magic, unsigned threads) {
    TJobSettings settings;
    settings.Key = key;
    settings.Mode = c.Mode;
    // A job that makes its own component needs an IV set for CBC and CFB, so a fixed one is given.
    if (c.Mode != ECBMode) settings.IVector = "any IV!!";
    settings.Rounds = c.Rounds;
    settings.Level = c.Level;
    settings.Threads = threads;
    settings.ReadOnlySource = true;
    TFileJob job(*c.Cipher, false, path, {}, settings);
    // A sink that is set, even one that drops its bytes, keeps the job from writing an output
    // file; hence the empty output path above.
    job.OutputSink = [](const std::uint8_t*, std::size_t) {};
    job.SourceHandle = bytes.Rewound();
    job.IvKnown = false;
    job.Magic = &magic;
    job.Run();
    // The verdict is there to dereference because the job was made as a decryption and its pass
    // has ended.
    return *job.Verdict();
}

}  // namespace

std::vector<TCandidate> Candidates(std::size_t keyLength, bool allRounds) {
    std::vector<TCandidate> all;
    for (const auto& cipher : Ciphers()) {
        if (!KeyRefusal(cipher, false, keyLength).empty()) continue;
        // Made anew for each cipher, so fields its kind does not use keep their defaults.
        TCandidate c;
        c.Cipher = &cipher;
        if (cipher.Kind == TCipherKind::XorFile) {
            for (const TSecurityLevel level : {slLow, slMedium, slHigh}) {
                c.Level = level;
                all.push_back(c);
            }
            continue;
        }
        if (cipher.Kind == TCipherKind::Stream) {
            all.push_back(c);
            continue;
        }
        // The single default sends a cipher without rounds through the loop once per mode, giving
        // 3 candidates. One with rounds gives 3 x 4 = 12, or 3 x 256 = 768 with all rounds.
        std::vector<std::uint8_t> rounds{DefaultRounds};
        if (cipher.HasRounds && allRounds) {
            rounds.clear();
            // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end
            // the loop.
            for (int r = 0; r < 256; ++r) rounds.push_back(static_cast<std::uint8_t>(r));
        } else if (cipher.HasRounds) {
            rounds.assign(std::begin(CommonRounds), std::end(CommonRounds));
        }
        for (const TCipherMode mode : {ECBMode, CBCMode, CFBMode})
            for (const std::uint8_t r : rounds) {
                c.Mode = mode;
                c.Rounds = r;
                all.push_back(c);
            }
    }
    return all;
}

TIdentification Identify(const std::string& path, const std::string& key, const TIdentifyOptions& options) {
    const std::vector<std::uint8_t> head = ReadHead(path);
    const TMemoryFile whole(head);
    // The minimum keeps the end iterator inside a head shorter than the screen.
    const TMemoryFile screen(std::vector<std::uint8_t>(
        head.begin(), head.begin() + static_cast<std::ptrdiff_t>(std::min(head.size(), ScreenBytes))));
    TIdentification result;
    TNoMagic none;
    // Taken by value, since the verdict is written into it. A head of 65536 bytes or fewer skips
    // the screening, which would read the same bytes as the full pass.
    for (TCandidate c : Candidates(key.size(), options.AllRounds)) {
        // A plainly random start is the end of a candidate.
        if (head.size() > ScreenBytes && Try(c, key, path, screen, none, 1).Kind == TVerdictKind::Random) continue;
        c.Verdict = Try(c, key, path, whole, *options.Magic, 0);
        if (c.Verdict.Plausible()) result.Plausible.push_back(c);
    }
    // Stable, so candidates with equal evidence keep the order of the cipher list.
    std::stable_sort(result.Plausible.begin(), result.Plausible.end(),
                     [](const TCandidate& a, const TCandidate& b) { return a.Verdict.Bits > b.Verdict.Bits; });

    TOutputJudge itself(TOutputLayout::Bytes, *options.Magic);
    itself.Add(head.data(), head.size());
    result.AsItIs = itself.Verdict();
    return result;
}

std::string Describe(const TCandidate& c) {
    std::string text(c.Cipher->Name);
    if (c.Cipher->Kind == TCipherKind::Block) text.append(" ").append(ModeName(c.Mode));
    if (c.Cipher->HasRounds) text.append(" ").append(std::to_string(c.Rounds)).append(" rounds");
    if (c.Cipher->HasLevel) text.append(" ").append(LevelName(c.Level));
    return text;
}

const char* ModeName(TCipherMode mode) {
    // The mode's value is the index, so the names must follow the enum's order and a new mode
    // needs an entry.
    static constexpr const char* Names[] = {"ecb", "cbc", "cfb"};
    return Names[mode];
}

const char* LevelName(TSecurityLevel level) {
    // Indexed by the level's value, under the same rule as the mode names.
    static constexpr const char* Names[] = {"low", "medium", "high"};
    return Names[level];
}

}  // namespace morvane

// The one judge of a decrypted output, for the windows, the command line
// and the library: plausible (with what it looks like), random, or cannot
// tell.
//
// The files carry no check value, so the output is all there is to judge.
// A wrong key, mode, rounds or level turns the plain text into bytes that
// cannot be told from uniform random ones; the right ones give back
// whatever was encrypted. The judge is fed as the pass writes and keeps
// fixed memory:
// - the first HeadSize bytes, for libmagic and for the long signatures of
//   compressed and media files, which look random but for those bytes;
// - for a block cipher, the first occurrence of each 8-byte block: a
//   repeated plain block is one repeated garbage block under a wrong key in
//   ECB, and a file written in ECB, decrypted in CBC or CFB, repeats blocks
//   too; for the others, the byte counts of the whole output: every byte of
//   its first FullCountBytes, then one page of SampledPage bytes in
//   PageStride, so that counting keeps up with the fastest pass;
// - in CBC and CFB, how the first block fits the rest: a wrong IV garbles
//   that block alone.
//
// Plausible needs evidence: bytes that depart from random ones by at least
// StructureThreshold bits (false alarms at most 2^-32), or a type libmagic
// recognises that has a long signature. Without libmagic (or its database)
// nothing is plausible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "job/FileMagic.h"
#include "job/OutputSample.h"
#include "platform/rtl/Exceptions.h"

namespace morvane {

enum class TVerdictKind { Plausible, Random, CannotTell };

enum class TVerdictReason {
    Structure,       // plausible: far from random bytes
    Signature,       // plausible: a recognised type with a long signature
    RandomBytes,     // random: the bytes look random
    FirstBlock,      // random: the first block does not fit the rest (the IV)
    NotChained,      // random: the file repeats blocks, as none written in CBC or CFB does
    FirstBlockOpen,  // cannot tell: the rest fits, nothing shows the first block is right
    TooShort,        // cannot tell: too few bytes to judge
    NoFileMagic,     // cannot tell: libmagic or its database is missing
};

struct TVerdict {
    TVerdictKind Kind = TVerdictKind::CannotTell;
    TVerdictReason Reason = TVerdictReason::TooShort;
    std::string LooksLike;     // libmagic's name of the type; empty when unknown
    double Bits = 0;           // the strength of the evidence, for ranking candidates
    std::string MagicProblem;  // NoFileMagic: why libmagic cannot tell

    bool Plausible() const { return Kind == TVerdictKind::Plausible; }
};

// Why the verdict is what it is, as a clause for messages: "it is too short
// to judge", "the file type library is not available: libmagic.so.1 is not
// installed".
std::string Explain(const TVerdict& verdict);

// How the output relates to the blocks of the cipher.
enum class TOutputLayout {
    Bytes,    // a stream cipher or the XOR cipher: the bytes count
    Blocks,   // ECB: distinct 8-byte blocks count
    Chained,  // CBC and CFB: the first block apart, then distinct blocks
};

class TOutputJudge {
public:
    static constexpr std::size_t HeadSize = 64 * 1024;
    static constexpr std::uint64_t FullCountBytes = std::uint64_t{4} << 20;
    static constexpr std::size_t SampledPage = 4096;
    static constexpr std::size_t PageStride = 32;
    static constexpr std::size_t BlockSize = 8;
    static constexpr double StructureThreshold = 32;
    // Bytes that must show no structure before they are called random.
    static constexpr std::uint64_t FewestToCallRandom = 1024;
    // Bits of evidence that the first block belongs to the rest (random
    // bytes fit as well once in 4096), or of likelihood that it does not.
    static constexpr double FirstBlockFits = 12;
    static constexpr double FirstBlockGarbled = -16;

    // `firstBlockKnown` false (Chained): the IV is not known, as when
    // trying modes; the first block is left out of the judgement. `magic`
    // is asked on a thread of its own as soon as the head is whole, so that
    // its time hides behind the rest of the pass.
    TOutputJudge(TOutputLayout layout, IFileMagic& magic, bool firstBlockKnown = true);
    ~TOutputJudge();
    TOutputJudge(const TOutputJudge&) = delete;
    TOutputJudge& operator=(const TOutputJudge&) = delete;

    // The output's next bytes, in order.
    void Add(const std::uint8_t* data, std::size_t count);
    // Chained: the cipher text repeats an 8-byte block (job/OutputSample's
    // RepeatsABlock), so it was not written in CBC or CFB: a file written in
    // ECB and decrypted in CBC shows structure that is not the plain text.
    void SetInputRepeatsBlocks() { inputRepeats_ = true; }
    std::uint64_t Count() const { return count_; }

    // Once, after the last Add.
    TVerdict Verdict();

private:
    TVerdict Judge(const std::optional<std::string>& name) const;
    void CountBytes(const std::uint8_t* data, std::size_t count);
    const TByteHistogram& Sample() const;
    double StructureBitsOfSample() const;
    std::vector<std::uint8_t> HeadForMagic() const;

    TOutputLayout layout_;
    IFileMagic& magic_;
    bool firstBlockKnown_;
    bool inputRepeats_ = false;
    std::uint64_t count_ = 0;
    std::vector<std::uint8_t> head_;
    TByteHistogram bytes_;
    std::unique_ptr<TDistinctBlocks> blocks_;
    std::future<std::optional<std::string>> name_;  // libmagic's, asked early
    bool asked_ = false;
};

// The source of a decryption was not wiped because of the verdict on its
// output, and nobody confirmed the wipe.
class EVerdictError final : public Exception {
public:
    EVerdictError(std::string source, TVerdict verdict)
        : Exception("The output of " + source + " is not known to be right; " + source + " was not wiped"),
          source_(std::move(source)),
          verdict_(std::move(verdict)) {}
    const std::string& Source() const noexcept { return source_; }
    const TVerdict& Verdict() const noexcept { return verdict_; }

private:
    std::string source_;
    TVerdict verdict_;
};

}  // namespace morvane

#include "job/Verdict.h"

#include <algorithm>
#include <system_error>

#include "job/Signatures.h"
#include "job/Structure.h"
#include "platform/rtl/Hardening.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

namespace {

// The head holds plain text: out of swap while it is kept, wiped after.
class TWipedBuffer {
public:
    explicit TWipedBuffer(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    ~TWipedBuffer() { WipeMemory(bytes_.data(), bytes_.size()); }
    TWipedBuffer(const TWipedBuffer&) = delete;
    TWipedBuffer& operator=(const TWipedBuffer&) = delete;
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

TVerdict Make(TVerdictKind kind, TVerdictReason reason, double bits, std::string looksLike = {}) {
    TVerdict v;
    v.Kind = kind;
    v.Reason = reason;
    v.Bits = bits;
    v.LooksLike = std::move(looksLike);
    return v;
}

}  // namespace

std::string Explain(const TVerdict& verdict) {
    switch (verdict.Reason) {
        case TVerdictReason::Structure: return "its bytes are far from random ones";
        case TVerdictReason::Signature: return "it begins as " + verdict.LooksLike + " does";
        case TVerdictReason::RandomBytes: return "its bytes look like random data";
        case TVerdictReason::FirstBlock: return "its first block looks like random data, unlike the rest";
        case TVerdictReason::NotChained:
            return "the source repeats 8-byte blocks, as no file written in CBC or CFB does";
        case TVerdictReason::FirstBlockOpen: return "nothing shows that its first block is right";
        case TVerdictReason::TooShort: return "it is too short to judge";
        case TVerdictReason::NoFileMagic: return "the file type library is not available: " + verdict.MagicProblem;
    }
    return {};
}

TOutputJudge::TOutputJudge(TOutputLayout layout, IFileMagic& magic, bool firstBlockKnown)
    : layout_(layout), magic_(magic), firstBlockKnown_(firstBlockKnown) {
    head_.reserve(HeadSize);
    LockMemory(head_.data(), HeadSize);
    if (layout_ != TOutputLayout::Bytes) blocks_ = std::make_unique<TDistinctBlocks>();
}

TOutputJudge::~TOutputJudge() {
    if (name_.valid()) name_.wait();
    WipeMemory(head_.data(), head_.size());
    UnlockMemory(head_.data(), HeadSize);
}

void TOutputJudge::Add(const std::uint8_t* data, std::size_t count) {
    if (head_.size() < HeadSize) {
        const std::size_t n = std::min(count, HeadSize - head_.size());
        head_.insert(head_.end(), data, data + n);
    }
    // The head is whole and the output goes on (so it holds no padding):
    // libmagic can look at it now, beside the pass. Without a thread for it
    // (a limit on processes) it looks at the end.
    if (!asked_ && head_.size() == HeadSize && count_ + count > HeadSize) {
        asked_ = true;
        try {
            name_ = std::async(std::launch::async, [this, head = std::make_shared<TWipedBuffer>(HeadForMagic())] {
                return magic_.Describe(head->Bytes().data(), head->Bytes().size());
            });
        } catch (const std::system_error&) {
        }
    }
    switch (layout_) {
        case TOutputLayout::Bytes: CountBytes(data, count); break;
        case TOutputLayout::Blocks: blocks_->Add(data, count); break;
        case TOutputLayout::Chained: {
            const std::size_t skip = count_ < BlockSize ? std::min<std::size_t>(count, BlockSize - count_) : 0;
            blocks_->Add(data + skip, count - skip);
            break;
        }
    }
    count_ += count;
}

// Every byte of the first FullCountBytes, then the first SampledPage bytes
// of every PageStride pages, by their place in the output.
void TOutputJudge::CountBytes(const std::uint8_t* data, std::size_t count) {
    std::uint64_t at = count_;
    const std::uint64_t full = at < FullCountBytes ? std::min<std::uint64_t>(count, FullCountBytes - at) : 0;
    bytes_.Add(data, static_cast<std::size_t>(full));
    for (std::uint64_t done = full; done < count;) {
        at = count_ + done;
        const std::uint64_t page = at / SampledPage;
        const std::uint64_t pageEnd = (page + 1) * SampledPage;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, pageEnd - at));
        if (page % PageStride == 0) bytes_.Add(data + done, n);
        done += n;
    }
}

const TByteHistogram& TOutputJudge::Sample() const { return blocks_ ? blocks_->Sample() : bytes_; }

double TOutputJudge::StructureBitsOfSample() const { return StructureBits(Sample()); }

// The head as libmagic is to see it: without the zero padding of the block
// layout when the whole output is in it (a text with NUL bytes is "data"),
// and, with the IV unknown, with blanks for the garbage of the first block,
// which would hide a text too.
std::vector<std::uint8_t> TOutputJudge::HeadForMagic() const {
    std::vector<std::uint8_t> head = head_;
    if (layout_ != TOutputLayout::Bytes && count_ == head.size())
        for (std::size_t padding = 0; padding < BlockSize - 1 && !head.empty() && head.back() == 0; ++padding)
            head.pop_back();
    if (layout_ == TOutputLayout::Chained && !firstBlockKnown_)
        std::fill_n(head.begin(), std::min(head.size(), BlockSize), ' ');
    return head;
}

TVerdict TOutputJudge::Verdict() {
    std::optional<std::string> name;
    if (name_.valid()) {
        name = name_.get();
    } else {
        const TWipedBuffer head(HeadForMagic());
        name = magic_.Describe(head.Bytes().data(), head.Bytes().size());
    }
    TVerdict verdict = Judge(name);
    if (verdict.Reason == TVerdictReason::NoFileMagic) verdict.MagicProblem = magic_.Problem();
    return verdict;
}

TVerdict TOutputJudge::Judge(const std::optional<std::string>& name) const {
    if (layout_ == TOutputLayout::Chained && inputRepeats_)
        return Make(TVerdictKind::Random, TVerdictReason::NotChained, 0);
    const double bits = StructureBitsOfSample();
    const bool structured = bits >= StructureThreshold;
    const bool enough = Sample().Count() >= FewestToCallRandom;
    const bool chainedWithIv = layout_ == TOutputLayout::Chained && firstBlockKnown_;

    const TWipedBuffer head(HeadForMagic());
    const auto& h = head.Bytes();
    // With the IV known, only a signature over the first block vouches for it.
    const bool signature = HasStrongSignature(h.data(), h.size(), chainedWithIv ? BlockSize : HeadSize);
    const bool recognised = name && !name->empty() && *name != "data";
    const std::string looksLike = recognised ? *name : std::string();
    const double strength = std::max(bits, signature ? 32.0 : 0.0);

    // CBC and CFB: a wrong IV garbles the first block and nothing else. The
    // rest of the head, every byte of it, is the plain text's model.
    if (chainedWithIv && structured && head_.size() > BlockSize) {
        TByteHistogram rest;
        rest.Add(head_.data() + BlockSize, head_.size() - BlockSize);
        const TBlockFit fit = FitOfBlock(head_.data(), BlockSize, rest);
        if (fit.Likelihood < FirstBlockGarbled) return Make(TVerdictKind::Random, TVerdictReason::FirstBlock, 0);
        if (fit.Evidence < FirstBlockFits && !signature)
            return Make(TVerdictKind::CannotTell, name ? TVerdictReason::FirstBlockOpen : TVerdictReason::NoFileMagic,
                        0, looksLike);
    }
    if (!name) {
        if (structured || signature) return Make(TVerdictKind::CannotTell, TVerdictReason::NoFileMagic, 0);
        return enough ? Make(TVerdictKind::Random, TVerdictReason::RandomBytes, 0)
                      : Make(TVerdictKind::CannotTell, TVerdictReason::TooShort, 0);
    }
    if (structured) return Make(TVerdictKind::Plausible, TVerdictReason::Structure, strength, looksLike);
    if (signature && recognised) return Make(TVerdictKind::Plausible, TVerdictReason::Signature, strength, looksLike);
    // A name from a few bytes of random data is chance, not recognition.
    if (enough) return Make(TVerdictKind::Random, TVerdictReason::RandomBytes, 0);
    return Make(TVerdictKind::CannotTell, TVerdictReason::TooShort, 0);
}

}  // namespace morvane

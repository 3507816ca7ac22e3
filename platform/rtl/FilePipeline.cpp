#include "platform/rtl/FilePipeline.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

namespace {

// A segment read from a source of known size is read and transformed this
// much at a time, so that what the read wrote is still in this core's cache
// when the transform reads it (DES ECB from memory on 15 threads: 6.1 GB/s
// with whole segments read first, 6.7 GB/s with pieces of 128 KiB).
constexpr std::size_t Piece = 128 * 1024;

// The longest Context: a block of the widest cipher, with room to spare.
constexpr std::size_t MaxContext = 64;

// Starts `thread` on `body`; false when the system will not start another
// (a limit on processes or address space): the pass then does with fewer.
// The thread takes no signals: a handler runs on the calling thread, which
// also reports the progress, so that nothing a progress report draws can
// come after the handler's last words.
template <class Body>
bool Start(std::thread& thread, Body body) {
    sigset_t all, before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    bool started = true;
    try {
        thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        started = false;
    } catch (const std::bad_alloc&) {
        started = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

// `out` (n bytes) becomes the last n bytes of `before` (n bytes) followed by
// `length` bytes at `data`: what precedes the bytes after them. `out` may
// be `before`.
void KeepLast(std::uint8_t* out, const std::uint8_t* before, const std::uint8_t* data, std::size_t length,
              std::size_t n) {
    if (n == 0) return;
    if (length >= n) {
        std::memcpy(out, data + length - n, n);
        return;
    }
    std::memmove(out, before + length, n - length);
    std::memcpy(out + n - length, data, length);
}

// Zeros after the last segment's `length` bytes up to a multiple of `padTo`;
// returns the new length. The buffer has room for them.
std::size_t Pad(std::uint8_t* data, std::size_t length, std::size_t padTo) {
    const std::size_t padded = (length + padTo - 1) / padTo * padTo;
    std::memset(data + length, 0, padded - length);
    return padded;
}

// The memory of a pass's buffers: address space reserved at the start and
// only touched as buffers come into use, and given back whole at the end,
// so that nothing of the plain text stays behind in the heap. It asks for
// huge pages: 15 threads fault a 30 MiB window in 264 faults instead of
// 7900, and DES ECB on 15 cores, 512 MiB from memory, takes 29 ms instead
// of 38. Less than a huge page comes from the heap and is cleared before it
// goes back: a mapping and unmapping for each small file serialised the
// files of a many-file run on the process's address-space lock (10,000
// files of 4 KiB on 8 threads: 1.8 s against 0.9 s).
class TBufferSpace {
public:
    TBufferSpace(std::size_t count, std::size_t size) : stride_((size + 4095) / 4096 * 4096) {
        const std::size_t bytes = count * stride_;
        if (bytes < HugePage) {
            heap_.reset(new std::uint8_t[bytes]);
            base_ = heap_.get();
        } else {
            reserved_ = bytes + HugePage;
            void* p =
                ::mmap(nullptr, reserved_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            mapping_ = static_cast<std::uint8_t*>(p);
            // From a huge page's boundary, so that the first buffers fill whole ones.
            const auto at = reinterpret_cast<std::uintptr_t>(p);
            base_ = mapping_ + ((HugePage - at % HugePage) % HugePage);
            ::madvise(base_, bytes, MADV_HUGEPAGE);  // a hint only
        }
        free_.reserve(count);  // Give, under the pass's lock, never allocates
    }
    ~TBufferSpace() {
        if (heap_) {
            WipeMemory(base_, used_ * stride_);
        } else {
            ::munmap(mapping_, reserved_);
        }
    }
    TBufferSpace(const TBufferSpace&) = delete;
    TBufferSpace& operator=(const TBufferSpace&) = delete;

    // A buffer: the one given back last (its pages are there and likely in
    // cache), else one never used. The caller takes no more than `count`.
    std::uint8_t* Take() {
        if (free_.empty()) return base_ + used_++ * stride_;
        std::uint8_t* b = free_.back();
        free_.pop_back();
        return b;
    }
    void Give(std::uint8_t* buffer) { free_.push_back(buffer); }

private:
    static constexpr std::size_t HugePage = 2 << 20;
    std::size_t stride_, reserved_ = 0;
    std::unique_ptr<std::uint8_t[]> heap_;
    std::uint8_t* mapping_ = nullptr;
    std::uint8_t* base_ = nullptr;
    std::size_t used_ = 0;
    std::vector<std::uint8_t*> free_;
};

class TPass {
public:
    explicit TPass(TFilePipeline& p)
        : p_(p),
          context_(p.Context.size()),
          positional_(static_cast<bool>(p.ReadAt)),
          piece_(std::max(p.Granule, std::min(Piece, p.BufferSize) / p.Granule * p.Granule)),
          prefetch_(p.Serial ? 2 : std::max(1u, p.Threads)),
          carry_(p.Context) {
        if (positional_) end_ = std::max<std::uint64_t>(1, (p.Size + p.BufferSize - 1) / p.BufferSize);
        // A source of one segment is done on this thread in a buffer of its size.
        const bool alone = positional_ && end_ == 1;
        window_ = alone ? 1 : p.InFlight();
        const std::size_t size = alone ? static_cast<std::size_t>(p.Size) : p.BufferSize;
        // Under a limit on address space, fewer segments in flight, down to one.
        for (;;) {
            try {
                space_.emplace(window_, size + p.PadTo);
                break;
            } catch (const std::bad_alloc&) {
                if (window_ == 1) throw;
                window_ /= 2;
            }
        }
        slots_.resize(window_);
        for (auto& s : slots_) s.before.resize(context_);
    }

    TFilePipeline::TResult Run() {
        try {
            // A source of unknown size first shows whether it fits one segment.
            if (!positional_) {
                std::unique_lock lock(mutex_);
                if (TakeTicket(true)) {
                    lock.unlock();
                    Work(0, true);
                }
            }
            if (positional_ && p_.Prefetch && end_ > 1) Prefetch(0, prefetch_);
            StartWorkers();
            CallerLoop();
        } catch (...) {
            Fail(std::current_exception());
        }
        for (auto& t : workers_) t.join();
        if (error_) std::rethrow_exception(error_);
        if (p_.Segment && context_ != 0) p_.Context = contextOut_;
        return result_;
    }

private:
    enum class TState : std::uint8_t { Empty, Taken, Read, Done };

    struct TSlot {
        std::uint64_t ticket = 0;  // the segment it holds
        TState state = TState::Empty;
        std::uint8_t* data = nullptr;
        std::size_t read = 0;    // source bytes in it
        std::size_t length = 0;  // bytes to write, the last segment's padding included
        bool last = false;
        std::vector<std::uint8_t> before;  // read in stream order: the input before it
    };

    static constexpr std::uint64_t Unknown = std::numeric_limits<std::uint64_t>::max();

    TSlot& Slot(std::uint64_t k) { return slots_[static_cast<std::size_t>(k % window_)]; }
    bool TransformsAtOnce() const { return static_cast<bool>(p_.Segment); }
    // The calling thread alone reads a source whose reads may block for ever.
    bool MayRead(bool caller) const { return caller || positional_ || p_.ReadAhead; }

    // Other threads: for a Segment transform, all the pass may have, each
    // with a segment of its own; for a Serial one, a reader ahead of this
    // thread. None for a source of one segment.
    void StartWorkers() {
        if (end_ <= written_ + 1 && end_ != Unknown) return;
        const unsigned threads = std::max(1u, p_.Threads);
        unsigned wanted = 0;
        if (TransformsAtOnce()) wanted = threads - 1;
        else if (threads > 1 && (positional_ || p_.ReadAhead)) wanted = 1;
        if (end_ != Unknown) wanted = static_cast<unsigned>(std::min<std::uint64_t>(wanted, end_ - 1));
        workers_.reserve(wanted);  // no allocation between starting a thread and keeping it
        for (unsigned i = 0; i < wanted; ++i) {
            std::thread t;
            if (!Start(t, [this] { WorkerLoop(); })) break;
            workers_.push_back(std::move(t));
            std::lock_guard lock(mutex_);
            ++helpers_;
        }
    }

    // Takes the next segment for reading, under the lock; false when there
    // is none this thread may take now.
    bool TakeTicket(bool caller) {
        if (!MayRead(caller) || next_ >= end_ || next_ >= written_ + window_) return false;
        // With a reader ahead, a Serial pass's own thread reads only what it
        // needs next.
        if (caller && !TransformsAtOnce() && helpers_ != 0 && next_ != written_) return false;
        TSlot& s = Slot(next_);
        s.ticket = next_++;
        s.state = TState::Taken;
        s.data = space_->Take();
        taken_ = s.ticket;
        return true;
    }

    // Under the lock: one thread that waits for room, the calling one first.
    // A notified thread waits no more, so a second call wakes another one.
    void WakeOne() {
        if (callerWaits_) {
            callerWaits_ = false;
            callerWake_.notify_one();
        } else if (workersWaiting_ != 0) {
            workerWake_.notify_one();
        }
    }

    void CallerLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stop_) return;
            if (Report(lock)) continue;
            if (written_ == end_) {
                over_ = true;
                workerWake_.notify_all();
                return;
            }
            if (WriteReady(lock, true)) continue;
            if (TakeTicket(true)) {
                const std::uint64_t k = taken_;
                lock.unlock();
                Work(k, true);
                lock.lock();
            } else if (!pending_.empty()) {
                TransformPending(lock, true);
            } else {
                callerWaits_ = true;
                callerWake_.wait(lock);
                callerWaits_ = false;
            }
        }
    }

    // On the calling thread, under `lock`: the progress of the segments
    // written since it last looked, in order; false when there was none.
    bool Report(std::unique_lock<std::mutex>& lock) {
        if (reports_.empty()) return false;
        while (!reports_.empty() && !stop_) {
            const std::uint64_t done = reports_.front();
            reports_.pop_front();
            lock.unlock();
            p_.Progress(done);
            lock.lock();
        }
        return true;
    }

    // Between the pieces of its own segment the calling thread reports what
    // the others wrote meanwhile, so that a stop raised there ends the pass
    // soon.
    void ReportBetweenPieces(bool caller) {
        if (!caller || !p_.Progress) return;
        std::unique_lock lock(mutex_);
        Report(lock);
    }

    // Under `lock`: writes the segments that are next in stream order and
    // done, unless another thread is at it; false when this one wrote none.
    // A Serial transform's segments are written by the calling thread alone.
    bool WriteReady(std::unique_lock<std::mutex>& lock, bool caller) {
        if (writing_ || (p_.Serial && !caller)) return false;
        bool wrote = false;
        writing_ = true;
        for (;;) {
            TSlot& s = Slot(written_);
            if (stop_ || written_ == end_ || s.ticket != written_ || s.state != TState::Done) break;
            lock.unlock();
            WriteOut(s);
            lock.lock();
            if (p_.Progress) reports_.push_back(result_.Read);
            Release(s);
            ++written_;
            wrote = true;
            if (written_ == end_) {
                callerWake_.notify_all();  // for the last reports
            } else {
                WakeOne();  // room for one more segment
            }
        }
        writing_ = false;
        return wrote;
    }

    void WorkerLoop() {
        try {
            std::unique_lock lock(mutex_);
            for (;;) {
                if (stop_) return;
                if (!pending_.empty()) {
                    TransformPending(lock, false);
                } else if (TakeTicket(false)) {
                    const std::uint64_t k = taken_;
                    lock.unlock();
                    Work(k, false);
                    lock.lock();
                } else if (over_) {
                    // Only now: a thread that ended before the pass did would
                    // lie unjoined while the calling one still reports.
                    return;
                } else {
                    ++workersWaiting_;
                    workerWake_.wait(lock);
                    --workersWaiting_;
                }
            }
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    // Reads segment k and, for a Segment transform, transforms it.
    void Work(std::uint64_t k, bool caller) {
        TSlot& s = Slot(k);
        if (positional_) {
            // The segment that will be taken about when this one is done.
            if (p_.Prefetch && k + prefetch_ < end_) Prefetch(k + prefetch_, 1);
            ReadAtOffset(s, caller);
        } else if (!ReadInTurn(s)) {
            return;
        }
        // Read in stream order, it is transformed by whoever read it; but
        // what the calling thread alone may read goes to the others to
        // transform while it reads on.
        const bool inTurn = TransformsAtOnce() && !positional_;
        const bool handOff = inTurn && caller && !MayRead(false) && helpers_ != 0;
        if (inTurn && !handOff) TransformRead(s, caller);
        std::unique_lock lock(mutex_);
        if (handOff) {
            s.state = TState::Read;
            pending_.push_back(k);
            if (workersWaiting_ != 0) workerWake_.notify_one();
        } else {
            Finished(s, lock, caller);
        }
    }

    void TransformPending(std::unique_lock<std::mutex>& lock, bool caller) {
        TSlot& s = Slot(pending_.front());
        pending_.pop_front();
        lock.unlock();
        TransformRead(s, caller);
        lock.lock();
        Finished(s, lock, caller);
    }

    // Under `lock`: s is ready to be written. The thread that finished the
    // segment next in line writes it, and those after it that are done.
    void Finished(TSlot& s, std::unique_lock<std::mutex>& lock, bool caller) {
        s.state = TState::Done;
        if (s.ticket != written_) return;
        if (p_.Serial) {
            if (callerWaits_) {
                callerWaits_ = false;
                callerWake_.notify_one();
            }
        } else {
            WriteReady(lock, caller);
        }
    }

    // Transforms `length` bytes at `data`, stream offset `offset`, whose
    // input is preceded by `before`; `before` then holds the input before
    // the bytes after them.
    void TransformPiece(std::uint8_t* data, std::size_t length, std::uint64_t offset, std::uint8_t* before) {
        if (length == 0) return;
        std::uint8_t after[MaxContext];
        KeepLast(after, before, data, length, context_);
        p_.Segment(data, length, offset, before);
        if (context_ != 0) std::memcpy(before, after, context_);
    }

    // A segment read in stream order, transformed a piece at a time: it is
    // the input after s.before.
    void TransformRead(TSlot& s, bool caller) {
        const std::uint64_t start = s.ticket * p_.BufferSize;
        for (std::size_t from = 0; from < s.length && !stop_; from += piece_) {
            TransformPiece(s.data + from, std::min(piece_, s.length - from), start + from, s.before.data());
            ReportBetweenPieces(caller);
        }
    }

    // Tells the source that segments [first, first + count) will be read.
    void Prefetch(std::uint64_t first, std::uint64_t count) {
        const std::uint64_t start = first * p_.BufferSize;
        if (start < p_.Size) p_.Prefetch(start, std::min(count * p_.BufferSize, p_.Size - start));
    }

    // Reads segment s.ticket at its offset; a Segment transform takes each
    // piece as soon as it is read.
    void ReadAtOffset(TSlot& s, bool caller) {
        const std::uint64_t start = s.ticket * p_.BufferSize;
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(p_.BufferSize, p_.Size - start));
        s.last = s.ticket + 1 == end_;
        std::uint8_t* before = s.before.data();
        if (TransformsAtOnce() && context_ != 0) {
            if (start == 0) {
                std::memcpy(before, p_.Context.data(), context_);
            } else {
                // The input before it: the source's bytes, which no thread changes.
                const std::size_t n = p_.ReadAt(before, context_, start - context_);
                std::memset(before + n, 0, context_ - n);  // cut short meanwhile: the caller finds out
            }
        }
        std::size_t got = 0;
        std::size_t from = 0;
        const std::size_t step = TransformsAtOnce() ? piece_ : wanted;
        do {
            if (stop_) break;
            const std::size_t count = std::min(step, wanted - from);
            std::uint8_t* data = s.data + from;
            const std::size_t n = count == 0 ? 0 : p_.ReadAt(data, count, start + from);
            got += n;
            std::memset(data + n, 0, count - n);  // cut short meanwhile, as above
            const bool end = s.last && from + count == wanted;
            const std::size_t length = end ? Pad(data, count, p_.PadTo) : count;
            if (TransformsAtOnce()) {
                TransformPiece(data, length, start + from, before);
                if (end) contextOut_.assign(before, before + context_);
                ReportBetweenPieces(caller);
            }
            from += length;
        } while (from < wanted);
        s.read = got;
        s.length = from;
    }

    // Waits for segment s.ticket's turn and reads it from where the source
    // stands; false when the source had already ended before it.
    bool ReadInTurn(TSlot& s) {
        {
            std::unique_lock lock(mutex_);
            turnWake_.wait(lock, [&] { return stop_ || readTurn_ == s.ticket; });
            if (stop_) return false;
            if (s.ticket >= end_) {
                ++readTurn_;
                Release(s);
                turnWake_.notify_all();
                return false;
            }
        }
        // Only this thread has the turn: the carry is its own until it passes it on.
        const std::size_t n = p_.Read(s.data, p_.BufferSize);
        s.read = n;
        s.last = n < p_.BufferSize;
        s.length = s.last ? Pad(s.data, n, p_.PadTo) : n;
        if (context_ != 0) std::memcpy(s.before.data(), carry_.data(), context_);
        KeepLast(carry_.data(), carry_.data(), s.data, s.length, context_);
        if (s.last) contextOut_ = carry_;
        std::lock_guard lock(mutex_);
        if (s.last) {
            end_ = s.ticket + 1;
            workerWake_.notify_all();  // those waiting for more may end
        }
        ++readTurn_;
        turnWake_.notify_all();
        return true;
    }

    // In stream order, one segment at a time: the Serial transform and the
    // write.
    void WriteOut(TSlot& s) {
        if (p_.Serial && s.length != 0) p_.Serial(s.data, s.length);
        if (s.length != 0) p_.Write(s.data, s.length);
        result_.Read += s.read;
        result_.Written += s.length;
    }

    // Under the lock.
    void Release(TSlot& s) {
        space_->Give(s.data);
        s.data = nullptr;
        s.state = TState::Empty;
    }

    void Fail(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::move(error);
        stop_ = true;
        callerWake_.notify_all();
        workerWake_.notify_all();
        turnWake_.notify_all();
    }

    TFilePipeline& p_;
    const std::size_t context_;
    const bool positional_;
    const std::size_t piece_;
    const std::uint64_t prefetch_;  // segments read ahead of the one taken
    std::size_t window_ = 1;
    std::optional<TBufferSpace> space_;
    std::vector<TSlot> slots_;
    std::vector<std::thread> workers_;  // on the calling thread only

    std::mutex mutex_;
    // The calling thread waits for the next segment to write, the others
    // for room or work, and a reader in stream order for its turn.
    std::condition_variable callerWake_, workerWake_, turnWake_;
    bool callerWaits_ = false;
    bool writing_ = false;  // a thread is writing
    bool over_ = false;     // every segment written and reported
    unsigned workersWaiting_ = 0;
    std::atomic<bool> stop_{false};
    std::exception_ptr error_;
    std::uint64_t end_ = Unknown;        // the number of segments, once known
    std::uint64_t next_ = 0;             // the first segment nobody has taken
    std::uint64_t written_ = 0;          // the first segment not yet written
    std::uint64_t readTurn_ = 0;         // the segment to be read next, in stream order
    std::uint64_t taken_ = 0;            // the segment TakeTicket took
    unsigned helpers_ = 0;               // threads started beside the calling one
    std::deque<std::uint64_t> pending_;  // read by this thread, for the others to transform
    std::deque<std::uint64_t> reports_;  // progress of segments written, not yet reported

    std::vector<std::uint8_t> carry_;       // the input before the next segment read in turn
    std::vector<std::uint8_t> contextOut_;  // the last input bytes of the stream
    TFilePipeline::TResult result_;
};

}  // namespace

unsigned TFilePipeline::AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

std::size_t TFilePipeline::InFlight() const {
    const unsigned threads = std::max(1u, Threads);
    if (threads == 1) return 1;
    // A Serial transform needs no more than a reader a little ahead of it;
    // segments on every thread need room for those done while one is slow.
    const std::size_t wanted = Serial ? 4 : 2 * std::size_t{threads};
    const std::size_t most = std::max<std::size_t>(2, MaxInFlightBytes / BufferSize);
    return std::clamp<std::size_t>(wanted, 2, most);
}

TFilePipeline::TResult TFilePipeline::Run() {
    if (!Read || !Write || static_cast<bool>(Serial) == static_cast<bool>(Segment) || Granule == 0 || PadTo == 0 ||
        BufferSize == 0 || BufferSize % Granule != 0 || Context.size() > MaxContext)
        throw std::logic_error("TFilePipeline: incomplete settings");
    try {
        TPass pass(*this);
        return pass.Run();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();  // the buffers themselves, under a limit on memory
    }
}

}  // namespace morvane

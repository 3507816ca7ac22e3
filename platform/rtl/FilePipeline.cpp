#include "platform/rtl/FilePipeline.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/rtl/Exceptions.h"

namespace morvane {

namespace {

// Starts `thread` on `body`; false when the system will not start another
// (a limit on processes or address space): the pass then does with fewer.
template <class Body>
bool Start(std::thread& thread, Body body) {
    try {
        thread = std::thread(std::move(body));
        return true;
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

struct TBuffer {
    std::vector<std::uint8_t> bytes;
    std::size_t read = 0;    // source bytes in it
    std::size_t length = 0;  // bytes to write: `read`, padding included
    bool last = false;
};

// Worker threads for the segments of one buffer at a time. The calling
// thread takes part, so up to Threads - 1 are started: as many as the
// system allows.
class TWorkers {
public:
    explicit TWorkers(unsigned threads) {
        threads_.reserve(threads);  // no allocation between starting a thread and keeping it
        for (unsigned i = 1; i < threads; ++i) {
            std::thread t;
            if (!Start(t, [this] { Serve(); })) break;
            threads_.push_back(std::move(t));
        }
    }
    ~TWorkers() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    TWorkers(const TWorkers&) = delete;
    TWorkers& operator=(const TWorkers&) = delete;

    // Runs every task, on the workers and on the calling thread; raises the
    // first exception a task raised once all have ended.
    void RunAll(std::vector<std::function<void()>>& tasks) {
        {
            std::lock_guard lock(mutex_);
            tasks_ = &tasks;
            next_ = 0;
            pending_ = tasks.size();
            error_ = nullptr;
            ++generation_;
        }
        wake_.notify_all();
        Work();
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return pending_ == 0; });
        tasks_ = nullptr;
        if (error_) std::rethrow_exception(error_);
    }

private:
    void Serve() {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
                if (quit_) return;
                seen = generation_;
            }
            Work();
        }
    }

    // Takes tasks until none is left.
    void Work() {
        for (;;) {
            std::function<void()>* task;
            {
                std::lock_guard lock(mutex_);
                if (tasks_ == nullptr || next_ == tasks_->size()) return;
                task = &(*tasks_)[next_++];
            }
            std::exception_ptr error;
            try {
                (*task)();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            if (error && !error_) error_ = error;
            if (--pending_ == 0) finished_.notify_all();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::vector<std::function<void()>>* tasks_ = nullptr;
    std::size_t next_ = 0, pending_ = 0;
    std::uint64_t generation_ = 0;
    std::exception_ptr error_;
    bool quit_ = false;
};

// What the threads of a pass share: one lock and one condition for every
// change, the flag that stops them all and the first exception raised.
class TPassState {
protected:
    // Runs a thread's loop; what it raises stops the pass and is raised
    // again on the calling thread.
    void Guarded(const std::function<void()>& loop) {
        try {
            loop();
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_) error_ = std::current_exception();
            stop_ = true;
            changed_.notify_all();
        }
    }

    void Stop() {
        std::lock_guard lock(mutex_);
        stop_ = true;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::exception_ptr error_;
};

// The reader and the writer around the calling thread's transform, with
// the buffers passed between them in queues.
class TPass : TPassState {
public:
    explicit TPass(TFilePipeline& p) : p_(p) { ring_[0].bytes.resize(p.BufferSize + p.PadTo); }

    TFilePipeline::TResult Run() {
        // A source that fits one buffer needs no thread at all, nor the
        // other buffers.
        TBuffer& first = ring_[0];
        ReadInto(first);
        if (first.last) return RunAlone(first);
        for (std::size_t i = 1; i < std::size(ring_); ++i) {
            ring_[i].bytes.resize(p_.BufferSize + p_.PadTo);
            free_.push_back(&ring_[i]);
        }

        // Without a writer thread everything runs here; without a reader,
        // the reads do.
        std::thread writer, reader;
        if (!Start(writer, [this] { Guarded([this] { WriterLoop(); }); })) return RunAlone(first);
        readAhead_ = p_.ReadAhead && Start(reader, [this] { Guarded([this] { ReaderLoop(); }); });
        auto join = [&] {
            if (reader.joinable()) reader.join();
            writer.join();
        };
        try {
            TransformLoop(&first);
        } catch (...) {
            Stop();
            join();
            throw;
        }
        join();
        if (error_) std::rethrow_exception(error_);
        return result_;
    }

private:
    // Read, transform and write on the calling thread, one buffer at a time.
    TFilePipeline::TResult RunAlone(TBuffer& b) {
        for (;;) {
            Transform(b);
            p_.Write(b.bytes.data(), b.length);
            result_.Written += b.length;
            if (b.last) return result_;
            ReadInto(b);
        }
    }

    void ReadInto(TBuffer& b) {
        b.read = b.length = p_.Read(b.bytes.data(), p_.BufferSize);
        b.last = b.read < p_.BufferSize;
        result_.Read += b.read;
    }

    // Takes the front of `queue` once there is one; null when the pass stops.
    TBuffer* Take(std::deque<TBuffer*>& queue) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || !queue.empty(); });
        if (stop_) return nullptr;
        TBuffer* b = queue.front();
        queue.pop_front();
        return b;
    }

    void Put(std::deque<TBuffer*>& queue, TBuffer* b) {
        std::lock_guard lock(mutex_);
        queue.push_back(b);
        changed_.notify_all();
    }

    void ReaderLoop() {
        for (;;) {
            TBuffer* b = Take(free_);
            if (b == nullptr) return;
            ReadInto(*b);
            Put(filled_, b);
            if (b->last) return;
        }
    }

    void WriterLoop() {
        for (;;) {
            TBuffer* b = Take(written_);
            if (b == nullptr) return;
            p_.Write(b->bytes.data(), b->length);
            result_.Written += b->length;
            const bool last = b->last;
            Put(free_, b);
            if (last) return;
        }
    }

    void TransformLoop(TBuffer* b) {
        for (;;) {
            Transform(*b);
            const bool last = b->last;
            Put(written_, b);
            if (last) return;
            b = NextFilled();
            if (b == nullptr) return;  // the reader or the writer failed
        }
    }

    TBuffer* NextFilled() {
        if (readAhead_) return Take(filled_);
        TBuffer* b = Take(free_);
        if (b != nullptr) ReadInto(*b);
        return b;
    }

    void Transform(TBuffer& b) {
        if (b.last)
            while (b.length % p_.PadTo != 0) b.bytes[b.length++] = 0;
        if (p_.Serial) {
            if (b.length != 0) p_.Serial(b.bytes.data(), b.length);
        } else {
            TransformSegments(b);
        }
        done_ += b.read;
        if (p_.Progress) p_.Progress(done_);
    }

    // Cuts the buffer into one segment per thread at multiples of Granule;
    // each gets a copy of the input bytes that precede it, taken before any
    // segment is transformed in place.
    void TransformSegments(TBuffer& b) {
        if (b.length == 0) return;
        const std::size_t context = p_.Context.size();
        const std::size_t granules = (b.length + p_.Granule - 1) / p_.Granule;
        const std::size_t worthwhile = std::max<std::size_t>(1, b.length / std::max(p_.MinSegment, p_.Granule));
        const std::size_t parts = std::min({std::size_t{std::max(1u, p_.Threads)}, granules, worthwhile});
        const std::size_t step = (granules + parts - 1) / parts * p_.Granule;

        std::vector<std::vector<std::uint8_t>> befores;
        std::vector<std::function<void()>> tasks;
        for (std::size_t start = 0; start < b.length; start += step) {
            std::vector<std::uint8_t> before(context);
            for (std::size_t i = 0; i < context; ++i) {
                // Byte start - context + i of the stream: from this buffer, or
                // from the context before it.
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(start + i) - static_cast<std::ptrdiff_t>(context);
                before[i] = at >= 0 ? b.bytes[static_cast<std::size_t>(at)]
                                    : p_.Context[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(context) + at)];
            }
            befores.push_back(std::move(before));
        }
        // The context left for the next buffer: the last bytes of this input.
        std::vector<std::uint8_t> next(context);
        for (std::size_t i = 0; i < context; ++i) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(b.length + i) - static_cast<std::ptrdiff_t>(context);
            next[i] = at >= 0 ? b.bytes[static_cast<std::size_t>(at)]
                              : p_.Context[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(context) + at)];
        }

        std::size_t k = 0;
        for (std::size_t start = 0; start < b.length; start += step, ++k) {
            std::uint8_t* data = b.bytes.data() + start;
            const std::size_t length = std::min(step, b.length - start);
            const std::uint8_t* before = befores[k].data();
            tasks.emplace_back([this, data, length, before] { p_.Segment(data, length, before); });
        }
        if (tasks.size() == 1) {
            tasks[0]();
        } else if (!tasks.empty()) {
            if (!workers_) workers_.emplace(p_.Threads);  // started on first need: small files use none
            workers_->RunAll(tasks);
        }
        p_.Context = std::move(next);
    }

    TFilePipeline& p_;
    bool readAhead_ = false;
    std::optional<TWorkers> workers_;
    TBuffer ring_[TFilePipeline::Buffers];
    std::deque<TBuffer*> free_, filled_, written_;
    std::uint64_t done_ = 0;
    TFilePipeline::TResult result_;
};

// Segments that read their own part of a regular file (ReadAt) and
// transform it on the workers, buffers written in order by the writer. No
// segment waits for another: while one buffer is still being worked on the
// next ones are already read and transformed, so reading, the cipher and
// writing all run on every thread at once.
class TPositionalPass : TPassState {
public:
    // A file smaller than a buffer gets buffers of its size.
    explicit TPositionalPass(TFilePipeline& p) : p_(p) {
        const std::uint64_t granules = (p.Size + p.Granule - 1) / p.Granule;
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(p.BufferSize, granules * p.Granule));
        for (auto& slot : slots_) slot.bytes.resize(size + p.PadTo);
    }

    // Empty when not even one worker and the writer could be started; nothing
    // has been read then.
    std::optional<TFilePipeline::TResult> Run() {
        const std::size_t count = Buffers();
        workers_.reserve(std::max(1u, p_.Threads));  // no allocation between starting a thread and keeping it
        for (unsigned i = 0; i < std::max(1u, p_.Threads); ++i) {
            std::thread t;
            if (!Start(t, [this] { Guarded([this] { WorkerLoop(); }); })) break;
            workers_.push_back(std::move(t));
        }
        if (workers_.empty() || !Start(writer_, [this] { Guarded([this] { WriterLoop(); }); })) {
            Stop();
            Join();
            return std::nullopt;
        }
        try {
            std::size_t planned = 0;
            for (std::size_t oldest = 0; oldest < count;) {
                TSlot* ready = nullptr;
                {
                    std::unique_lock lock(mutex_);
                    const auto oldestDone = [&] { return oldest < planned && Slot(oldest).pending == 0; };
                    const auto canPlan = [&] { return planned < count && free_ > 0; };
                    changed_.wait(lock, [&] { return stop_ || oldestDone() || canPlan(); });
                    if (stop_) break;
                    if (!oldestDone()) {
                        --free_;
                        Plan(planned++);
                        continue;
                    }
                    ready = &Slot(oldest);
                }
                // In stream order, on this thread, so that Progress may stop the pass.
                done_ += ready->read;
                if (p_.Progress) p_.Progress(done_);
                Put(ready);
                ++oldest;
            }
        } catch (...) {
            Stop();
            Join();
            throw;
        }
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || written_ == count; });
        }
        Stop();
        Join();
        if (error_) std::rethrow_exception(error_);
        p_.Context = context_;
        result_.Read = read_;
        return result_;
    }

private:
    struct TSlot {
        std::vector<std::uint8_t> bytes;
        std::uint64_t start = 0;
        std::size_t read = 0;     // the source bytes it holds
        std::size_t length = 0;   // bytes to write, the last buffer's padding included
        std::size_t pending = 0;  // segments not yet done; guarded by the mutex
    };
    // The part of a segment read and transformed at once: well within a core's L2.
    static constexpr std::size_t Piece = 128 * 1024;

    struct TTask {
        TSlot* slot;
        std::size_t from, to;  // within the slot's source bytes
        bool final;            // the stream's last segment: pads, and leaves the context
    };

    std::size_t Buffers() const {
        return std::max<std::size_t>(1, static_cast<std::size_t>((p_.Size + p_.BufferSize - 1) / p_.BufferSize));
    }
    TSlot& Slot(std::size_t index) { return slots_[index % std::size(slots_)]; }

    // Cuts buffer `index` into segments for the workers; under the mutex.
    void Plan(std::size_t index) {
        TSlot& slot = Slot(index);
        slot.start = static_cast<std::uint64_t>(index) * p_.BufferSize;
        slot.read = static_cast<std::size_t>(std::min<std::uint64_t>(p_.BufferSize, p_.Size - slot.start));
        const bool last = index + 1 == Buffers();
        slot.length = slot.read;
        if (last)
            while (slot.length % p_.PadTo != 0) ++slot.length;
        const std::size_t granules = (slot.read + p_.Granule - 1) / p_.Granule;
        const std::size_t worthwhile = std::max<std::size_t>(1, slot.read / std::max(p_.MinSegment, p_.Granule));
        const std::size_t parts =
            std::max<std::size_t>(1, std::min({std::size_t{std::max(1u, p_.Threads)}, granules, worthwhile}));
        const std::size_t step = std::max<std::size_t>(p_.Granule, (granules + parts - 1) / parts * p_.Granule);
        slot.pending = 0;
        for (std::size_t from = 0; from < slot.read || (from == 0 && last); from += step) {
            const std::size_t to = std::min(slot.read, from + step);
            tasks_.push_back({&slot, from, to, last && to == slot.read});
            ++slot.pending;
            if (to == slot.read) break;
        }
        changed_.notify_all();
    }

    void WorkerLoop() {
        for (;;) {
            TTask task;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
                if (stop_) return;
                task = tasks_.front();
                tasks_.pop_front();
            }
            Work(task);
            std::lock_guard lock(mutex_);
            if (--task.slot->pending == 0) changed_.notify_all();
        }
    }

    // Reads and transforms a segment a piece at a time, so that what pread
    // writes is still in this core's cache when the transform reads it
    // (measured, DES ECB from memory on 15 threads: 6.1 GB/s with whole
    // segments, 6.7 GB/s with pieces of 128 KiB).
    void Work(const TTask& t) {
        TSlot& slot = *t.slot;
        const std::size_t context = p_.Context.size();
        // The input bytes before this segment: the stream's context at its
        // start, else read from the source, which the workers never change.
        std::vector<std::uint8_t> before(p_.Context), next(context);
        if (context != 0 && slot.start + t.from != 0) {
            const std::size_t n = p_.ReadAt(before.data(), context, slot.start + t.from - context);
            std::fill(before.begin() + static_cast<std::ptrdiff_t>(n), before.end(),
                      0);  // shrunk: the caller finds out
        }
        if (t.from == t.to && t.final && context != 0) SetContext(before, nullptr, 0);
        for (std::size_t from = t.from; from < t.to; from += Piece) {
            const std::size_t to = std::min(t.to, from + Piece);
            std::uint8_t* data = slot.bytes.data() + from;
            const std::size_t wanted = to - from;
            const std::size_t got = p_.ReadAt(data, wanted, slot.start + from);
            read_ += got;
            if (got < wanted) std::memset(data + got, 0, wanted - got);  // shrunk under us: as above
            std::size_t length = wanted;
            const bool last = t.final && to == t.to;
            if (last)
                while ((to + (length - wanted)) % p_.PadTo != 0) data[length++] = 0;
            if (last && context != 0) SetContext(before, data, length);
            // The next piece's context, taken before this one is transformed in place.
            if (context != 0 && !last) {
                std::vector<std::uint8_t> all = before;
                all.insert(all.end(), data, data + length);
                next.assign(all.end() - static_cast<std::ptrdiff_t>(context), all.end());
            }
            p_.Segment(data, length, before.data());
            before.swap(next);
        }
    }

    // What a later call chains from: the last bytes of the stream's input.
    void SetContext(const std::vector<std::uint8_t>& before, const std::uint8_t* data, std::size_t length) {
        std::vector<std::uint8_t> all = before;
        if (length != 0) all.insert(all.end(), data, data + length);
        std::lock_guard lock(mutex_);
        context_.assign(all.end() - static_cast<std::ptrdiff_t>(before.size()), all.end());
    }

    void Put(TSlot* slot) {
        std::lock_guard lock(mutex_);
        toWrite_.push_back(slot);
        changed_.notify_all();
    }

    void WriterLoop() {
        for (;;) {
            TSlot* slot;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || !toWrite_.empty(); });
                if (stop_) return;
                slot = toWrite_.front();
                toWrite_.pop_front();
            }
            p_.Write(slot->bytes.data(), slot->length);
            std::lock_guard lock(mutex_);
            result_.Written += slot->length;
            ++written_;
            ++free_;
            changed_.notify_all();
        }
    }

    void Join() {
        for (auto& t : workers_) t.join();
        workers_.clear();
        if (writer_.joinable()) writer_.join();
    }

    TFilePipeline& p_;
    TSlot slots_[TFilePipeline::Buffers];
    std::deque<TTask> tasks_;
    std::deque<TSlot*> toWrite_;
    std::vector<std::thread> workers_;
    std::thread writer_;
    std::size_t free_ = TFilePipeline::Buffers;
    std::size_t written_ = 0;
    std::atomic<std::uint64_t> read_{0};
    std::uint64_t done_ = 0;
    std::vector<std::uint8_t> context_ = p_.Context;
    TFilePipeline::TResult result_;
};

}  // namespace

unsigned TFilePipeline::AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

TFilePipeline::TResult TFilePipeline::Run() {
    if (!Read || !Write || static_cast<bool>(Serial) == static_cast<bool>(Segment) || Granule == 0 || PadTo == 0 ||
        BufferSize == 0 || BufferSize % Granule != 0)
        throw std::logic_error("TFilePipeline: incomplete settings");
    // A small file needs no more than one buffer of its size: the ring of
    // full-size buffers would cost more to clear than the file to encrypt.
    if (Size != 0 && Size < BufferSize) BufferSize = static_cast<std::size_t>((Size / Granule + 1) * Granule);
    try {
        // One thread gains nothing from reading its own segments; it keeps
        // the reader thread ahead of it instead.
        if (Segment && ReadAt && Threads > 1) {
            TPositionalPass pass(*this);
            if (const auto result = pass.Run()) return *result;
        }
        TPass pass(*this);
        return pass.Run();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();  // the buffers themselves, under a limit on memory
    }
}

}  // namespace morvane

#include "platform/rtl/FilePipeline.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace morvane {

namespace {

struct TBuffer {
    std::vector<std::uint8_t> bytes;
    std::size_t read = 0;    // source bytes in it
    std::size_t length = 0;  // bytes to write: `read`, padding included
    bool last = false;
};

// Worker threads for the segments of one buffer at a time. The calling
// thread takes part, so Threads - 1 are started.
class TWorkers {
public:
    explicit TWorkers(unsigned threads) {
        for (unsigned i = 1; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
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

// The reader and the writer around the calling thread's transform, with
// the buffers passed between them in queues.
class TPass {
public:
    explicit TPass(TFilePipeline& p) : p_(p) {
        for (auto& b : ring_) b.bytes.resize(p.BufferSize + p.PadTo);
    }

    TFilePipeline::TResult Run() {
        // A source that fits one buffer needs no thread at all.
        TBuffer& first = ring_[0];
        ReadInto(first);
        if (first.last) {
            Transform(first);
            p_.Write(first.bytes.data(), first.length);
            result_.Written += first.length;
            return result_;
        }
        for (std::size_t i = 1; i < std::size(ring_); ++i) free_.push_back(&ring_[i]);

        std::thread reader;
        if (p_.ReadAhead) reader = std::thread([this] { Guarded([this] { ReaderLoop(); }); });
        std::thread writer([this] { Guarded([this] { WriterLoop(); }); });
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
    void ReadInto(TBuffer& b) {
        b.read = b.length = p_.Read(b.bytes.data(), p_.BufferSize);
        b.last = b.read < p_.BufferSize;
        result_.Read += b.read;
    }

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
        if (p_.ReadAhead) return Take(filled_);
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
    std::optional<TWorkers> workers_;
    TBuffer ring_[TFilePipeline::Buffers];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TBuffer*> free_, filled_, written_;
    bool stop_ = false;
    std::exception_ptr error_;
    std::uint64_t done_ = 0;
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
    TPass pass(*this);
    return pass.Run();
}

}  // namespace morvane

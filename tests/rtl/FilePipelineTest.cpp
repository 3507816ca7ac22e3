// The pipeline gives the bytes of one pass in order, whatever the segment
// and thread boundaries and however the source is read; it stops every
// thread on any failure, keeps no more than InFlight() segments in flight
// and lets no slow segment stop the others.
#include "platform/rtl/FilePipeline.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/rtl/Exceptions.h"
#include "support/TempDir.h"

namespace morvane {
namespace {

using test::Bytes;

// Small segments, so that a few kilobytes cross many of them.
constexpr std::size_t Granule = 16;
constexpr std::size_t Buffer = 4 * Granule;
constexpr std::size_t Context = 8;

// How the pass gets its source: at offsets (a regular file of true size),
// in order on any thread (a file of unknown size), in order on the calling
// thread alone (a pipe).
enum class Source { Positional, InOrder, Pipe };
const Source Sources[] = {Source::Positional, Source::InOrder, Source::Pipe};
const char* const SourceNames[] = {"at offsets", "in order", "from a pipe"};

// A source and a sink in memory that count what they see.
struct Files {
    explicit Files(Bytes in) : input(std::move(in)) {}

    void Attach(TFilePipeline& p, Source source = Source::InOrder) {
        if (source == Source::Positional) {
            p.Size = input.size();
            p.ReadAt = [this](void* buffer, std::size_t count, std::uint64_t at) {
                const std::size_t n = at >= input.size() ? 0 : std::min<std::size_t>(count, input.size() - at);
                if (n != 0) std::memcpy(buffer, input.data() + at, n);
                if (failRead && ++reads == 3) throw std::runtime_error("read failed");
                if (shrinkTo < input.size() && at + n > shrinkTo) return at >= shrinkTo ? 0 : shrinkTo - at;
                return n;
            };
        }
        p.ReadAhead = source != Source::Pipe;
        p.BufferSize = Buffer;
        p.Granule = Granule;
        p.Read = [this](void* buffer, std::size_t count) {
            std::lock_guard lock(mutex);
            const std::size_t n = std::min(count, input.size() - offset);
            if (n != 0) std::memcpy(buffer, input.data() + offset, n);
            offset += n;
            if (failRead && ++reads == 3) throw std::runtime_error("read failed");
            return n;
        };
        p.Write = [this](const void* buffer, std::size_t count) {
            const auto* b = static_cast<const std::uint8_t*>(buffer);
            if (count != 0) output.insert(output.end(), b, b + count);
            ++writes;
            if (failWrite && writes == 2) throw std::runtime_error("write failed");
        };
    }

    Bytes input, output;
    std::mutex mutex;
    std::size_t offset = 0;
    std::atomic<int> reads{0}, writes{0};
    bool failRead = false, failWrite = false;
    std::size_t shrinkTo = SIZE_MAX;  // ReadAt finds the source cut there
};

// Serial: a running sum, which any reordering or repetition would change.
Bytes RunningSum(Bytes data, std::uint8_t& sum) {
    for (auto& b : data) b = sum = static_cast<std::uint8_t>(sum + b);
    return data;
}

// Segment: each byte combined with the input byte Context before it, as
// chaining modes combine a block with the ciphertext before it, and with
// its place in the stream, as a key stream that jumps would.
Bytes WithPrevious(const Bytes& in, const Bytes& context, std::uint64_t offset = 0) {
    Bytes all = context;
    all.insert(all.end(), in.begin(), in.end());
    Bytes out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<std::uint8_t>(in[i] ^ (all[i] * 7 + 1) ^ ((offset + i) * 13 >> 3));
    return out;
}

Bytes Padded(Bytes b, std::size_t to) {
    b.resize((b.size() + to - 1) / to * to, 0);
    return b;
}

const std::size_t Sizes[] = {0, 1, Granule - 1, Granule, Buffer - 1, Buffer, Buffer + 1, 3 * Buffer + 5, 40 * Buffer};

// Segments transformed and not yet written, at most.
struct InFlightCount {
    void Transformed(std::uint64_t offset) {
        std::lock_guard lock(mutex);
        if (offset % Buffer == 0) ++segments;
        most = std::max(most, segments - written);
    }
    void Written() {
        std::lock_guard lock(mutex);
        ++written;
    }
    std::mutex mutex;
    long segments = 0, written = 0, most = 0;
};

TEST(FilePipeline, SerialTransformSeesTheStreamInOrderWithTheLastSegmentPadded) {
    for (Source source : Sources)
        for (unsigned threads : {1u, 2u, 4u})
            for (std::size_t size : Sizes) {
                SCOPED_TRACE(std::string(SourceNames[static_cast<int>(source)]) + ", " + std::to_string(threads) +
                             " threads, size " + std::to_string(size));
                Files files(test::RandomBytes(size, static_cast<std::uint32_t>(size)));
                TFilePipeline p;
                files.Attach(p, source);
                p.PadTo = 8;
                p.Threads = threads;
                std::uint8_t sum = 0;
                std::set<std::thread::id> transformers;
                p.Serial = [&](std::uint8_t* data, std::size_t n) {
                    Bytes part = RunningSum(Bytes(data, data + n), sum);
                    std::memcpy(data, part.data(), n);
                    transformers.insert(std::this_thread::get_id());
                };
                std::vector<std::uint64_t> progress;
                p.Progress = [&](std::uint64_t done) { progress.push_back(done); };
                const auto result = p.Run();
                std::uint8_t expectedSum = 0;
                EXPECT_EQ(files.output, RunningSum(Padded(files.input, 8), expectedSum));
                EXPECT_EQ(result.Read, size);
                EXPECT_EQ(result.Written, files.output.size());
                ASSERT_FALSE(progress.empty());
                EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
                EXPECT_EQ(progress.back(), size) << "progress counts source bytes, not padding";
                EXPECT_TRUE(transformers.empty() ||
                            transformers == std::set<std::thread::id>{std::this_thread::get_id()});
            }
}

TEST(FilePipeline, SegmentsOnAnyNumberOfThreadsGetTheirOffsetAndTheInputBeforeThemAndLeaveTheLastAsContext) {
    const Bytes start = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto caller = std::this_thread::get_id();
    for (Source source : Sources)
        for (unsigned threads : {1u, 2u, 3u, 8u})
            for (std::size_t size : Sizes) {
                SCOPED_TRACE(std::string(SourceNames[static_cast<int>(source)]) + ", " + std::to_string(threads) +
                             " threads, size " + std::to_string(size));
                Files files(test::RandomBytes(size, 7));
                TFilePipeline p;
                files.Attach(p, source);
                p.Threads = threads;
                p.Context = start;
                std::mutex mutex;
                std::set<std::thread::id> workers;
                InFlightCount inFlight;
                bool othersTakeSignals = false;
                p.Segment = [&](std::uint8_t* data, std::size_t n, std::uint64_t offset, const std::uint8_t* before) {
                    const Bytes out = WithPrevious(Bytes(data, data + n), Bytes(before, before + Context), offset);
                    std::memcpy(data, out.data(), n);
                    inFlight.Transformed(offset);
                    sigset_t mask;
                    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
                    std::lock_guard lock(mutex);
                    workers.insert(std::this_thread::get_id());
                    if (std::this_thread::get_id() != caller && !sigismember(&mask, SIGINT)) othersTakeSignals = true;
                };
                p.Write = [&, write = p.Write](const void* buffer, std::size_t count) {
                    inFlight.Written();
                    write(buffer, count);
                };
                p.Run();
                EXPECT_EQ(files.output, WithPrevious(files.input, start));
                Bytes all = start;
                all.insert(all.end(), files.input.begin(), files.input.end());
                EXPECT_EQ(p.Context, Bytes(all.end() - Context, all.end()));
                EXPECT_LE(workers.size(), threads);
                EXPECT_LE(inFlight.most, static_cast<long>(p.InFlight())) << "memory stays bounded";
                EXPECT_FALSE(othersTakeSignals) << "a signal handler runs on the calling thread only";
            }
}

// One segment that takes long on a thread of the pass holds up the writing
// of those after it, but not their transforms: the other threads go on as
// far as the segments in flight allow.
TEST(FilePipeline, ASlowSegmentDoesNotStopTheOthers) {
    for (Source source : Sources) {
        SCOPED_TRACE(SourceNames[static_cast<int>(source)]);
        Files files(test::RandomBytes(200 * Buffer, 9));
        TFilePipeline p;
        files.Attach(p, source);
        p.Threads = 4;
        const auto caller = std::this_thread::get_id();
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<std::uint64_t> slow;
        std::size_t others = 0;
        bool waited = false;
        const std::size_t expected = p.InFlight() - 1;
        p.Segment = [&](std::uint8_t*, std::size_t, std::uint64_t offset, const std::uint8_t*) {
            // The other threads, started after the pass, are to take some.
            if (std::this_thread::get_id() == caller) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::unique_lock lock(mutex);
            if (!slow && offset >= Buffer && std::this_thread::get_id() != caller) {
                slow = offset;
                waited = changed.wait_for(lock, std::chrono::seconds(20), [&] { return others >= expected; });
            } else if (slow && offset > *slow) {
                ++others;
                changed.notify_all();
            }
        };
        p.Run();
        EXPECT_TRUE(waited) << others << " segments after the slow one were transformed meanwhile";
    }
}

// Segments that read their own parts: a source cut short under them reads
// as fewer bytes than its size (the caller's sign that it changed), padding
// at its end is the stream's, and progress counts source bytes in order.
TEST(FilePipeline, SegmentsReadingTheirOwnPartsPadTheEndAndCountWhatTheyRead) {
    const Bytes input = test::RandomBytes(10 * Buffer + 5, 11);
    Files files(input);
    TFilePipeline p;
    files.Attach(p, Source::Positional);
    p.Threads = 4;
    p.PadTo = 8;
    p.Segment = [](std::uint8_t* data, std::size_t n, std::uint64_t, const std::uint8_t*) {
        for (std::size_t i = 0; i < n; ++i) data[i] ^= 0x5A;
    };
    std::vector<std::uint64_t> progress;
    p.Progress = [&](std::uint64_t done) { progress.push_back(done); };
    const auto result = p.Run();
    Bytes expected = Padded(input, 8);
    for (auto& b : expected) b ^= 0x5A;
    EXPECT_EQ(files.output, expected);
    EXPECT_EQ(result.Read, input.size());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), input.size());

    Files cut(input);
    cut.shrinkTo = 3 * Buffer + 7;
    TFilePipeline q;
    cut.Attach(q, Source::Positional);
    q.Threads = 4;
    q.Segment = [](std::uint8_t*, std::size_t, std::uint64_t, const std::uint8_t*) {};
    EXPECT_LT(q.Run().Read, input.size());
}

// Whatever fails, Run returns with the exception and no thread left behind
// (the sanitizer build sees a thread that outlives its pass).
TEST(FilePipeline, AnyFailureStopsThePassAndPassesOn) {
    const Bytes input = test::RandomBytes(50 * Buffer, 3);
    for (Source source : Sources)
        for (bool serial : {false, true}) {
            SCOPED_TRACE(std::string(SourceNames[static_cast<int>(source)]) + (serial ? ", serial" : ""));
            auto run = [&](Files& files, auto configure) {
                TFilePipeline p;
                files.Attach(p, source);
                p.Threads = 4;
                if (serial) {
                    p.Serial = [](std::uint8_t*, std::size_t) {};
                } else {
                    p.Segment = [](std::uint8_t*, std::size_t, std::uint64_t, const std::uint8_t*) {};
                }
                configure(p);
                p.Run();
            };
            {
                Files files(input);
                files.failRead = true;
                EXPECT_THROW(run(files, [](TFilePipeline&) {}), std::runtime_error);
            }
            {
                Files files(input);
                files.failWrite = true;
                EXPECT_THROW(run(files, [](TFilePipeline&) {}), std::runtime_error);
            }
            {
                Files files(input);
                EXPECT_THROW(run(files,
                                 [](TFilePipeline& p) {
                                     p.Progress = [](std::uint64_t done) {
                                         if (done >= 3 * Buffer) throw EAbort();
                                     };
                                     // Segments that take some time, as real ones do, so
                                     // that the calling thread reports between them.
                                     if (p.Segment)
                                         p.Segment = [](std::uint8_t*, std::size_t, std::uint64_t,
                                                        const std::uint8_t*) {
                                             std::this_thread::sleep_for(std::chrono::microseconds(500));
                                         };
                                 }),
                             EAbort);
                EXPECT_LT(files.output.size(), input.size()) << "a stop ends the pass early";
            }
            {
                Files files(input);
                std::atomic<int> calls{0};
                EXPECT_THROW(run(files,
                                 [&](TFilePipeline& p) {
                                     if (p.Serial) {
                                         p.Serial = [&](std::uint8_t*, std::size_t) {
                                             if (++calls == 9) throw std::runtime_error("transform failed");
                                         };
                                     } else {
                                         p.Segment = [&](std::uint8_t*, std::size_t, std::uint64_t,
                                                         const std::uint8_t*) {
                                             if (++calls == 9) throw std::runtime_error("transform failed");
                                         };
                                     }
                                 }),
                             std::runtime_error);
            }
        }
}

TEST(FilePipeline, ASmallSourceStartsNoThread) {
    for (Source source : Sources) {
        SCOPED_TRACE(SourceNames[static_cast<int>(source)]);
        Files files(test::RandomBytes(1000, 5));
        TFilePipeline p;
        files.Attach(p, source);
        p.BufferSize = TFilePipeline::DefaultBufferSize;
        p.Granule = 4096;
        p.Threads = 8;
        std::set<std::thread::id> seen;
        const Bytes context(Context, 0);
        p.Context = context;
        p.Segment = [&](std::uint8_t*, std::size_t, std::uint64_t, const std::uint8_t*) {
            seen.insert(std::this_thread::get_id());
        };
        p.Write = [&](const void*, std::size_t) { seen.insert(std::this_thread::get_id()); };
        p.Run();
        EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

TEST(FilePipeline, AvailableCoresFollowTheAffinity) {
    cpu_set_t set;
    ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(TFilePipeline::AvailableCores(), static_cast<unsigned>(CPU_COUNT(&set)));
}

}  // namespace
}  // namespace morvane

// A file pass in big blocks, with the disk and the cipher at work at the
// same time: a reader thread fills buffers from the source, the calling
// thread transforms each one in place (split into segments over worker
// threads where the transform allows it), and a writer thread writes them
// out in order. A ring of a few buffers bounds the memory, whatever the size
// of the file.
//
// The stream is cut into buffers only at multiples of Granule bytes, and the
// last buffer is zero-filled to a multiple of PadTo, so a transform that
// works in whole blocks sees exactly the bytes a chunk-by-chunk pass would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace morvane {

class TFilePipeline {
public:
    // 4 MiB buffers, four of them in flight (the reader ahead, the writer
    // behind): big enough that handing a buffer's segments to the workers
    // costs little beside transforming them (measured: 1 MiB buffers gave
    // 4x on 15 cores for DES, 4 MiB 7x), small enough for 16 MiB in all.
    static constexpr std::size_t DefaultBufferSize = 4 << 20;
    static constexpr std::size_t Buffers = 4;

    // The cores this process may run on (sched_getaffinity), at least 1.
    static unsigned AvailableCores();

    std::size_t BufferSize = DefaultBufferSize;  // a multiple of Granule
    std::size_t Granule = 4096;                  // buffers and segments start at multiples of this
    std::size_t PadTo = 1;                       // the last buffer is zero-filled to a multiple of this
    std::size_t MinSegment = 64 * 1024;          // smaller work is not worth another thread
    unsigned Threads = 1;                        // for Segment: worker threads, the calling one included
    // Read on a thread of its own, ahead of the transform. Off for a source
    // whose reads may block for ever (a pipe): a stop then waits for nothing
    // but the read under way on the calling thread.
    bool ReadAhead = true;

    // Fills up to `count` bytes; fewer only at the end of the source.
    std::function<std::size_t(void* buffer, std::size_t count)> Read;
    // For a source of known size (a regular file): reads up to `count` bytes
    // at `offset`, fewer only at its end. With it, a Segment transform reads
    // and transforms its part on the worker threads, so that reading runs on
    // every core too, and no segment waits for another.
    std::function<std::size_t(void* buffer, std::size_t count, std::uint64_t offset)> ReadAt;
    std::uint64_t Size = 0;  // the source's size, for ReadAt; a small one also gets small buffers
    // Writes all `count` bytes or raises.
    std::function<void(const void* buffer, std::size_t count)> Write;
    // After each buffer is transformed, with the source bytes done so far;
    // on the calling thread, so it may raise (EAbort) to stop the pass.
    std::function<void(std::uint64_t done)> Progress;

    // The transform: exactly one of the two.
    // Serial: each buffer in stream order, on the calling thread.
    std::function<void(std::uint8_t* data, std::size_t length)> Serial;
    // Segment: any part of a buffer, possibly on several threads at once;
    // `before` holds the Context.size() bytes of input that precede `data`
    // in the stream (Context itself for the first bytes of the stream).
    std::function<void(std::uint8_t* data, std::size_t length, const std::uint8_t* before)> Segment;

    // In: the bytes that stand before the stream (a chaining register).
    // Out: the last Context.size() bytes of the stream's input, padding
    // included (the register a chunk-by-chunk pass would have left).
    std::vector<std::uint8_t> Context;

    struct TResult {
        std::uint64_t Read = 0;     // source bytes
        std::uint64_t Written = 0;  // output bytes, padding included
    };

    // Runs the pass to the end of the source. What Read, Write, a transform
    // or Progress raises ends it: every thread is stopped and joined, and
    // the exception passes on to the caller. Threads the system will not
    // start (a limit on processes or on memory) are done without, down to
    // the calling thread alone; the output is the same.
    TResult Run();
};

}  // namespace morvane

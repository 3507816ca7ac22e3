// A file pass in segments, on every core it is given.
//
// The stream is cut into segments of BufferSize bytes, numbered in stream
// order. Each thread of the pass, the calling one included, takes the next
// segment nobody has taken yet, reads it into a buffer of its own and, for
// a Segment transform, transforms it there: no thread hands a segment to
// another. The thread that finishes the segment next in line writes it and
// those after it that are done, so a slow segment holds up only the writing
// of those after it, while the other threads go on taking new ones as far
// as InFlight() allows; the calling thread reports their progress. A Serial
// transform runs on the calling thread, in stream order, just before it
// writes; another thread may then read ahead.
//
// Reading: a source of known size (ReadAt) is read at each segment's offset
// by whichever thread took it, 128 KiB at a time, each piece transformed at
// once while it is still in that core's cache. Any other source is read in
// stream order, one segment at a time: by any thread of the pass when
// ReadAhead allows it, else by the calling thread alone, which then leaves
// the transforms to the others.
//
// Memory: buffers are address space taken on first use and never
// zero-filled, at most InFlight() segments are read and not yet written,
// and at the end they go back to the system whole, or, when they are less
// than a huge page and so come from the heap, are cleared first; a pass
// holds at most MaxInFlightBytes, whatever the size of the file. A source
// that fits one segment is done on the calling thread alone, in a buffer
// of its size.
//
// The stream is cut only at multiples of Granule bytes and the last segment
// is zero-filled to a multiple of PadTo, so a transform that works in whole
// blocks sees exactly the bytes a chunk-by-chunk pass would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace morvane {

class TFilePipeline {
public:
    // 1 MiB segments: a thread's share of a pass is many of them, so they
    // balance; the cost of taking one (a lock) is nothing beside its work.
    static constexpr std::size_t DefaultBufferSize = 1 << 20;
    // What the buffers of a pass may hold at most.
    static constexpr std::size_t MaxInFlightBytes = 40 << 20;

    // The cores this process may run on (sched_getaffinity), at least 1.
    static unsigned AvailableCores();

    std::size_t BufferSize = DefaultBufferSize;  // the segment size: a multiple of Granule
    std::size_t Granule = 4096;                  // segments start at multiples of this
    std::size_t PadTo = 1;                       // the last segment is zero-filled to a multiple of this
    // The threads at work in the pass, the calling one included; 1: it alone.
    // At most this many run: fewer for a small source, at most 2 for a
    // Serial transform, and fewer when the system will start no more.
    unsigned Threads = 1;
    // Other threads may read the source. Off for one whose reads may block
    // for ever (a pipe): a stop then waits for nothing but the read under
    // way on the calling thread.
    bool ReadAhead = true;

    // Fills up to `count` bytes; fewer only at the end of the source.
    std::function<std::size_t(void* buffer, std::size_t count)> Read;
    // For a source of known size: reads up to `count` bytes at `offset`,
    // fewer only at its end; several threads call it at once. With it the
    // stream is Size bytes long, read in segments at their offsets; fewer
    // bytes read than that (a source cut short meanwhile) leave zeros in
    // their place and show in TResult::Read.
    std::function<std::size_t(void* buffer, std::size_t count, std::uint64_t offset)> ReadAt;
    std::uint64_t Size = 0;  // the source's size, for ReadAt
    // When set, with ReadAt: told of `count` bytes at `offset` that will be
    // read soon, a segment per thread ahead of those taken, so that a disk
    // reads them while the threads work (a hint; it may do nothing).
    std::function<void(std::uint64_t offset, std::uint64_t count)> Prefetch;
    // Writes all `count` bytes or raises; in stream order and never two
    // calls at once, but, for a Segment transform, on any thread of the pass.
    std::function<void(const void* buffer, std::size_t count)> Write;
    // After each segment is written, with the source bytes done so far; on
    // the calling thread, between pieces of its own work, so it may raise
    // (EAbort) to stop the pass. The other threads take no signals.
    std::function<void(std::uint64_t done)> Progress;

    // The transform: exactly one of the two.
    // Serial: each segment in stream order, on the calling thread.
    std::function<void(std::uint8_t* data, std::size_t length)> Serial;
    // Segment: any part of the stream, on any thread, several at once;
    // `offset` is where `data` stands in the stream and `before` holds the
    // Context.size() bytes of input that precede it (Context itself at the
    // start of the stream).
    std::function<void(std::uint8_t* data, std::size_t length, std::uint64_t offset, const std::uint8_t* before)>
        Segment;

    // In: the bytes that stand before the stream (a chaining register).
    // Out, for a Segment transform: the last Context.size() bytes of the
    // stream's input, padding included (the register a chunk-by-chunk pass
    // would have left).
    std::vector<std::uint8_t> Context;

    struct TResult {
        std::uint64_t Read = 0;     // source bytes
        std::uint64_t Written = 0;  // output bytes, padding included
    };

    // The most segments read and not yet written at once (fewer where the
    // address space will not hold their buffers).
    std::size_t InFlight() const;

    // Runs the pass to the end of the source. What Read, Write, a transform
    // or Progress raises, on any thread, ends it: every thread is stopped and
    // joined, and the first exception passes on to the caller. Threads the
    // system will not start (a limit on processes or on memory) are done
    // without, down to the calling thread alone; the output is the same.
    TResult Run();
};

}  // namespace morvane

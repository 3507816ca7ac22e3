// One pass of a component over a file, around the safe output: the part
// that is the same whatever the transform.
//
// The source opens before the output exists, so a missing source leaves an
// existing output untouched. The pipeline reads the source (at offsets too,
// when it is a regular file whose reads agree with its size), writes to the
// safe output or to OutputSink (in stream order and one piece at a time,
// though not always on the calling thread), and reports progress against
// the source's size on the calling thread. Once the pipeline has run, the
// whole source must have been read, and only then is the output made final;
// a failure or a stop on the way leaves no output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/ByteSink.h"
#include "platform/rtl/FilePipeline.h"

namespace morvane {

struct TFilePass {
    std::string Source;
    std::string Output;           // not touched when OutputSink is set
    bool ReadOnlySource = false;  // a regular source opens for reading only
    TByteSink OutputSink;         // when set, takes the output instead of Output
    TByteSink OnOutput;           // when set, sees every piece of the output
    // With the source bytes done and the source's size (0 when unknown); it
    // may raise EAbort to stop the pass.
    std::function<void(std::uint64_t done, std::uint64_t total)> OnProgress;
    // When 0 or more, this open descriptor (standard input) is read from
    // where it stands instead of opening Source, which then only names it.
    int SourceHandle = -1;
    // Off: the output must be a new file, also at the end (TSafeOutput).
    bool ReplaceOutput = true;
};

// Runs `pipeline`, whose transform and its settings the caller has set;
// RunFilePass sets its reading, writing and progress. Returns what the
// pipeline did; its Context is left as the run left it.
TFilePipeline::TResult RunFilePass(const TFilePass& pass, TFilePipeline& pipeline);

// The same pass one chunk at a time on the calling thread, without the
// pipeline: each read of up to `size` bytes goes into `chunk`, and
// `transform` is given its length and returns how many bytes of `chunk` to
// write (more only at the end, where a block cipher pads).
TFilePipeline::TResult RunFilePassByChunks(const TFilePass& pass, std::uint8_t* chunk, std::size_t size,
                                           const std::function<std::size_t(std::size_t length)>& transform);

}  // namespace morvane

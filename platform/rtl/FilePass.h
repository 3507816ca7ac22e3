// One pass of a component over a file, around the safe output: the part
// that is the same whatever the transform.
//
// The source opens before the output exists, so a missing source leaves an
// existing output untouched. The pipeline reads the source (at offsets too,
// when it is a regular file), writes to the safe output or to OutputSink,
// and reports progress against the source's size. Once the pipeline has run,
// the whole source must have been read, and only then is the output made
// final; a failure or a stop on the way leaves no output.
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
};

// Runs `pipeline`, whose transform and its settings the caller has set;
// RunFilePass sets its reading, writing and progress. Returns what the
// pipeline did; its Context is left as the run left it.
TFilePipeline::TResult RunFilePass(const TFilePass& pass, TFilePipeline& pipeline);

}  // namespace morvane

#include "platform/rtl/FilePass.h"

#include <optional>

#include "platform/rtl/SafeOutput.h"
#include "platform/rtl/UntypedFile.h"

namespace morvane {

TFilePipeline::TResult RunFilePass(const TFilePass& pass, TFilePipeline& pipeline) {
    TUntypedFile source;
    source.ResetSource(pass.Source, pass.ReadOnlySource);
    std::optional<TSafeOutput> output;
    if (!pass.OutputSink) output.emplace(pass.Output);
    if (output && source.IsRegular()) output->KeepModeOf(source.Handle());
    const std::uint64_t total = source.FileSize();

    pipeline.ReadAhead = source.IsRegular();  // a pipe's read may block: keep it on this thread
    pipeline.Read = [&source](void* buffer, std::size_t count) { return source.BlockRead(buffer, count); };
    if (source.IsRegular()) {
        pipeline.Size = total;
        pipeline.ReadAt = [&source](void* buffer, std::size_t count, std::uint64_t offset) {
            return source.BlockReadAt(buffer, count, offset);
        };
    }
    pipeline.Write = [&pass, &output](const void* buffer, std::size_t count) {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        if (pass.OnOutput) pass.OnOutput(bytes, count);
        pass.OutputSink ? pass.OutputSink(bytes, count) : output->Write(bytes, count);
    };
    pipeline.Progress = [&pass, total](std::uint64_t done) {
        if (pass.OnProgress) pass.OnProgress(done, total);
    };
    const TFilePipeline::TResult result = pipeline.Run();

    source.CheckReadWhole(result.Read);
    source.Close();
    if (output) output->Commit();
    return result;
}

}  // namespace morvane

#include "platform/rtl/FilePass.h"

#include <fcntl.h>
#include <sys/uio.h>

#include <cerrno>
#include <optional>

#include "platform/rtl/SafeOutput.h"
#include "platform/rtl/UntypedFile.h"

namespace morvane {

TFilePipeline::TResult RunFilePass(const TFilePass& pass, TFilePipeline& pipeline) {
    TUntypedFile source;
    source.ResetSource(pass.Source, pass.ReadOnlySource);
    std::optional<TSafeOutput> output;
    if (!pass.OutputSink) output.emplace(pass.Output);
    const std::uint64_t total = source.FileSize();

    pipeline.ReadAhead = source.IsRegular();  // a pipe's read may block: keep it on this thread
    pipeline.Read = [&source](void* buffer, std::size_t count) { return source.BlockRead(buffer, count); };
    if (source.IsRegular()) {
        pipeline.Size = total;
        pipeline.ReadAt = [&source](void* buffer, std::size_t count, std::uint64_t offset) {
            return source.BlockReadAt(buffer, count, offset);
        };
        // From a cold cache the reads would wait for the disk one piece at a
        // time. Only what is known not to be in memory is asked for (its last
        // byte cannot be read without waiting): asking for what is costs as
        // much as reading it, 80 us a MiB.
        pipeline.Prefetch = [&source](std::uint64_t offset, std::uint64_t count) {
            char byte;
            iovec last{&byte, 1};
            if (::preadv2(source.Handle(), &last, 1, static_cast<off_t>(offset + count - 1), RWF_NOWAIT) < 0 &&
                errno == EAGAIN)
                ::posix_fadvise(source.Handle(), static_cast<off_t>(offset), static_cast<off_t>(count),
                                POSIX_FADV_WILLNEED);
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

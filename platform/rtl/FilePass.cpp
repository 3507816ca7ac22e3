#include "platform/rtl/FilePass.h"

#include <fcntl.h>
#include <sys/uio.h>

#include <cerrno>

#include <optional>

#include "platform/rtl/SafeOutput.h"
#include "platform/rtl/UntypedFile.h"

namespace morvane {

namespace {

using TProgress = std::function<void(std::uint64_t done)>;

// Opens the source and the output, runs `body` between them and makes the
// output final once the whole source is known to have been read.
template <class Body>
TFilePipeline::TResult Around(const TFilePass& pass, Body body) {
    TUntypedFile source;
    if (pass.SourceHandle >= 0) source.AdoptSource(pass.SourceHandle, pass.Source);
    else source.ResetSource(pass.Source, pass.ReadOnlySource);
    std::optional<TSafeOutput> output;
    if (!pass.OutputSink) output.emplace(pass.Output, pass.ReplaceOutput);
    if (output && source.IsRegular()) output->KeepModeOf(source.Handle());
    const std::uint64_t total = source.FileSize();

    const TByteSink write = [&pass, &output](const std::uint8_t* bytes, std::size_t count) {
        if (pass.OnOutput) pass.OnOutput(bytes, count);
        pass.OutputSink ? pass.OutputSink(bytes, count) : output->Write(bytes, count);
    };
    const TProgress progress = [&pass, total](std::uint64_t done) {
        if (pass.OnProgress) pass.OnProgress(done, total);
    };
    const TFilePipeline::TResult result = body(source, write, progress);

    source.CheckReadWhole(result.Read);
    source.Close();
    if (output) output->Commit();
    return result;
}

}  // namespace

TFilePipeline::TResult RunFilePass(const TFilePass& pass, TFilePipeline& pipeline) {
    return Around(pass, [&pipeline](TUntypedFile& source, const TByteSink& write, const TProgress& progress) {
        pipeline.ReadAhead = source.IsRegular();  // a pipe's read may block: keep it on this thread
        pipeline.Read = [&source](void* buffer, std::size_t count) { return source.BlockRead(buffer, count); };
        if (source.HasTrueSize()) {
            pipeline.Size = source.FileSize();
            pipeline.ReadAt = [&source](void* buffer, std::size_t count, std::uint64_t offset) {
                return source.BlockReadAt(buffer, count, offset);
            };
            // From a cold cache the reads would wait for the disk one piece at
            // a time. Only what is known not to be in memory is asked for (its
            // last byte cannot be read without waiting): asking for what is
            // costs as much as reading it, 80 us a MiB.
            pipeline.Prefetch = [&source](std::uint64_t offset, std::uint64_t count) {
                char byte;
                iovec last{&byte, 1};
                if (::preadv2(source.Handle(), &last, 1, static_cast<off_t>(offset + count - 1), RWF_NOWAIT) < 0 &&
                    errno == EAGAIN)
                    ::posix_fadvise(source.Handle(), static_cast<off_t>(offset), static_cast<off_t>(count),
                                    POSIX_FADV_WILLNEED);
            };
        }
        pipeline.Write = [&write](const void* buffer, std::size_t count) {
            write(static_cast<const std::uint8_t*>(buffer), count);
        };
        pipeline.Progress = progress;
        return pipeline.Run();
    });
}

TFilePipeline::TResult RunFilePassByChunks(const TFilePass& pass, std::uint8_t* chunk, std::size_t size,
                                           const std::function<std::size_t(std::size_t length)>& transform) {
    return Around(pass, [&](TUntypedFile& source, const TByteSink& write, const TProgress& progress) {
        TFilePipeline::TResult result;
        for (;;) {
            const std::size_t n = source.BlockRead(chunk, size);
            result.Read += n;
            const std::size_t out = transform(n);
            if (out != 0) write(chunk, out);
            result.Written += out;
            // As often as the pipeline would tell.
            const bool last = n < size;
            if (last || result.Read % TFilePipeline::DefaultBufferSize == 0) progress(result.Read);
            if (last) return result;
        }
    });
}

}  // namespace morvane

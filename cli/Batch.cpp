#include "cli/Batch.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_set>

#include "cli/Commands.h"
#include "cli/Complain.h"
#include "cli/Notes.h"
#include "cli/Progress.h"
#include "cli/Reasons.h"
#include "cli/Recursive.h"
#include "cli/Signals.h"
#include "cli/Streams.h"
#include "cli/Verdict.h"
#include "platform/rtl/FilePipeline.h"
#include "platform/rtl/SafeOutput.h"
#include "wipe/Wipe.h"

namespace morvane::cli {

namespace {

// One file of the run. A Note or a Failure from the walk stands for the
// file's whole outcome.
struct TTask {
    std::string Path;
    std::string Output;  // encrypt and decrypt
    std::uint64_t Size = 0;
    std::string Note;
    std::string Failure;
    TFileId Id;
};

enum class TOutcome { Done, Passed, Refused, Failed, Stopped };

// Files worked on at once. Small files in one folder contend for its lock
// more than they gain (ext4, 15 cores: 10,000 files of 4 KiB took 0.37 s 6
// at a time, 0.81 s 15 at a time), and large ones are no faster with more
// (100 files of 10 MiB: 0.50 s 8 at a time, 0.52 s 15 at a time).
constexpr std::size_t MaxFilesAtOnce = 8;

// A file left as it was, with the reason; Refused counts against the run.
struct ESkipped {
    std::string Reason;
    bool Refused;
};

// The work on one file: the text after "NAME: " when done; raises ESkipped,
// EAbort when stopped, or the failure. The progress it is given only counts
// bytes: each kind of work decides itself whether a stop may cut it short.
using TWork = std::function<std::string(const TTask&, const TJobProgress&)>;

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string SignalName(int signal) {
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

class TRun {
public:
    TRun(const Options& o, std::vector<TTask> tasks, TWork work, const char* verb)
        : o_(o), tasks_(std::move(tasks)), work_(std::move(work)), verb_(verb) {
        for (const auto& t : tasks_) total_ += t.Size;
        const unsigned threads = o.threads != 0 ? o.threads : TFilePipeline::AvailableCores();
        workers_ = std::max<std::size_t>(1, std::min<std::size_t>({threads, MaxFilesAtOnce, tasks_.size()}));
        slots_ = std::make_unique<std::atomic<std::uint64_t>[]>(workers_);
        for (std::size_t i = 0; i < workers_; ++i) slots_[i] = 0;
    }

    // Threads each file's pass may use: the cores left over by the files
    // that run side by side.
    unsigned ThreadsPerFile() const {
        const unsigned threads = o_.threads != 0 ? o_.threads : TFilePipeline::AvailableCores();
        return std::max(1u, threads / static_cast<unsigned>(workers_));
    }

    // False when a file failed or was refused; ends the process after a stop.
    bool Run() {
        // Only now: a signal at the password prompt still ends the process at once.
        DeferStopSignals();
        TProgressLine progress(!o_.quiet);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < workers_; ++i) threads.emplace_back([this, i] { Work(i); });
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(100),
                           [this] { return !lines_.empty() || idle_ == workers_; });
            std::deque<std::string> lines;
            lines.swap(lines_);
            const bool over = idle_ == workers_;
            lock.unlock();
            if (!lines.empty()) progress.Clear();
            for (const auto& line : lines) std::cerr << line << '\n';
            if (over) break;
            std::uint64_t done = doneBytes_.load();
            for (std::size_t i = 0; i < workers_; ++i) done += slots_[i].load();
            progress.UpdateRun(filesDone_.load(), tasks_.size(), done, total_);
        }
        for (auto& t : threads) t.join();
        progress.Clear();
        const bool flushed = Flush();
        Summarize();
        if (const int signal = StopSignal(); signal != 0) EndBySignal(signal);
        return flushed && count_[TOutcome::Failed] == 0 && count_[TOutcome::Refused] == 0;
    }

private:
    void Work(std::size_t slot) {
        for (;;) {
            std::size_t index;
            {
                std::lock_guard lock(mutex_);
                if (next_ == tasks_.size() || StopSignal() != 0) break;
                index = next_++;
            }
            Do(tasks_[index], slot);
            ++filesDone_;
        }
        std::lock_guard lock(mutex_);
        ++idle_;
        wake_.notify_one();
    }

    void Do(const TTask& task, std::size_t slot) {
        const auto progress = [this, &task, slot](std::uint64_t done, std::uint64_t total) {
            const double part = total != 0 ? static_cast<double>(done) / static_cast<double>(total) : 0;
            slots_[slot] = static_cast<std::uint64_t>(part * static_cast<double>(task.Size));
        };
        if (!task.Failure.empty()) return Report(task, TOutcome::Failed, "failed: " + task.Failure);
        if (!task.Note.empty()) return Report(task, TOutcome::Passed, "skipped: " + task.Note);
        try {
            Report(task, TOutcome::Done, work_(task, progress));
        } catch (const ESkipped& e) {
            Report(task, e.Refused ? TOutcome::Refused : TOutcome::Passed, "skipped: " + e.Reason);
        } catch (const EAbort&) {
            Report(task, TOutcome::Stopped, StoppedText(task));
        } catch (...) {
            const TReason reason = ReasonOf(std::current_exception(), task.Output);
            const bool other = !reason.Name.empty() && reason.Name != task.Path;
            Report(task, TOutcome::Failed, "failed: " + (other ? reason.Name + ": " : "") + reason.Text);
        }
        slots_[slot] = 0;
        doneBytes_ += task.Size;
    }

    // A stopped pass leaves no output; a stop in the read-back of --wipe
    // comes after the output was committed, and the source is kept.
    std::string StoppedText(const TTask& task) const {
        struct stat st {};
        if (!o_.wipe || ::stat(task.Output.c_str(), &st) != 0) return "stopped; nothing written";
        return "stopped after " + task.Output + " was written; not wiped";
    }

    // The main thread takes the lines on its next round, a tenth of a
    // second at most: a wake-up for each of many small files costs more.
    void Report(const TTask& task, TOutcome outcome, const std::string& text) {
        const bool quiet = o_.quiet && (outcome == TOutcome::Done || outcome == TOutcome::Passed);
        std::lock_guard lock(mutex_);
        ++count_[outcome];
        if (outcome == TOutcome::Stopped) ++stopped_;
        if (outcome == TOutcome::Done && !task.Output.empty()) written_.push_back(task.Output);
        if (!quiet) lines_.push_back(task.Path + ": " + text);
    }

    // With deferred flushes, the outputs reach the disk here, one flush for
    // each file system they are on, before the summary counts them.
    bool Flush() const {
        std::set<std::string> folders;
        for (const auto& output : written_) folders.insert(output.substr(0, output.rfind('/') + 1));
        std::set<dev_t> flushed;
        bool ok = true;
        for (const auto& folder : folders) {
            const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st {};
            if (fd >= 0 && ::fstat(fd, &st) == 0 && flushed.insert(st.st_dev).second && ::syncfs(fd) != 0) {
                Complain(folder, std::string("cannot flush to disk: ") + std::strerror(errno));
                ok = false;
            }
            if (fd >= 0) ::close(fd);
        }
        return ok;
    }

    void Summarize() const {
        const std::size_t notStarted = tasks_.size() - next_;
        const int signal = StopSignal();
        if (o_.quiet && signal == 0 && count_.at(TOutcome::Failed) + count_.at(TOutcome::Refused) == 0) return;
        std::string line = signal != 0 ? "stopped by " + SignalName(signal) + ": "
                                       : std::to_string(tasks_.size()) + (tasks_.size() == 1 ? " file: " : " files: ");
        line += std::to_string(count_.at(TOutcome::Done)) + " " + verb_;
        const std::size_t skipped = count_.at(TOutcome::Passed) + count_.at(TOutcome::Refused);
        if (skipped != 0) line += ", " + std::to_string(skipped) + " skipped";
        if (count_.at(TOutcome::Failed) != 0) line += ", " + std::to_string(count_.at(TOutcome::Failed)) + " failed";
        if (stopped_ != 0) line += ", " + std::to_string(stopped_) + " stopped";
        if (notStarted != 0)
            line += ", " + std::to_string(notStarted) + " not started (" + tasks_[next_].Path +
                    (notStarted == 1 ? ")" : " and the " + std::to_string(notStarted - 1) + " after it)");
        Complain("", line);
    }

    const Options& o_;
    const std::vector<TTask> tasks_;
    const TWork work_;
    const char* verb_;
    std::uint64_t total_ = 0;
    std::size_t workers_ = 1;
    std::unique_ptr<std::atomic<std::uint64_t>[]> slots_;  // bytes done of each worker's file
    std::atomic<std::uint64_t> doneBytes_{0};              // of the files finished
    std::atomic<std::size_t> filesDone_{0};

    std::mutex mutex_;  // guards what follows
    std::condition_variable wake_;
    std::size_t next_ = 0;
    std::size_t idle_ = 0;
    std::size_t stopped_ = 0;
    std::deque<std::string> lines_;
    std::vector<std::string> written_;  // outputs committed
    std::map<TOutcome, std::size_t> count_{{TOutcome::Done, 0},
                                           {TOutcome::Passed, 0},
                                           {TOutcome::Refused, 0},
                                           {TOutcome::Failed, 0},
                                           {TOutcome::Stopped, 0}};
};

// The walk's files as tasks of encrypt or decrypt, each with its default
// output name, or the note why it is passed by.
std::vector<TTask> CipherTasks(const Options& o, TWalk walk) {
    const bool encrypt = o.command == Command::Encrypt;
    const std::string extension(o.cipher->Extension);
    std::vector<TTask> tasks;
    std::unordered_set<std::string> outputs;
    for (auto& e : walk.Entries) {
        TTask t{std::move(e.Path), {}, e.Size, std::move(e.Note), std::move(e.Failure), e.Id};
        if (t.Note.empty() && t.Failure.empty()) {
            if (encrypt && EndsWith(t.Path, extension)) t.Note = "already ends in " + extension;
            else if (encrypt) t.Output = t.Path + extension;
            else if (NameOf(t.Path).size() > extension.size() && EndsWith(t.Path, extension))
                t.Output = t.Path.substr(0, t.Path.size() - extension.size());
            else t.Note = "does not end in " + extension;
        }
        if (!t.Output.empty()) outputs.insert(t.Output);
        tasks.push_back(std::move(t));
    }
    // "a.bf.bf" decrypts to "a.bf", which is itself a source of the run.
    for (auto& t : tasks)
        if (!t.Output.empty() && outputs.count(t.Path) != 0) {
            t.Note = "it is also the output of " + t.Path + extension + " in this run";
            t.Output.clear();
        }
    return tasks;
}

bool RunCipher(const Options& o) {
    std::vector<TTask> tasks = CipherTasks(o, Walk(o.files));
    const bool anyWork = std::any_of(tasks.begin(), tasks.end(), [](const TTask& t) { return !t.Output.empty(); });

    // Options of one file: those of the run without its list of names.
    Options one = o;
    one.files.clear();
    one.recursive = false;
    std::optional<TJobSettings> settings;
    if (anyWork) {
        NoteIVector(one);
        settings = JobSettings(one);  // the password once, before any file
    }

    const bool encrypt = o.command == Command::Encrypt;
    const TWork work = [&one, &settings](const TTask& task, const TJobProgress& progress) {
        Options file = one;
        file.source = task.Path;
        file.output = task.Output;
        struct stat st {};
        if (!file.force && ::stat(file.output.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            throw ESkipped{file.output + " exists; use --force to replace it", true};
        CheckStreams(file);
        CheckFiles(file);
        // A stopped pass leaves no output, and the source as it was.
        const TJobProgress stoppable = [&progress](std::uint64_t done, std::uint64_t total) {
            if (StopSignal() != 0) throw EAbort();
            progress(done, total);
        };
        const auto verdict = RunJob(file, *file.cipher, *settings, stoppable, task.Id);
        std::string done = file.command == Command::Encrypt ? "encrypted -> " : "decrypted -> ";
        done += file.output;
        if (file.wipe) done += "; source wiped";
        if (const std::string note = verdict && !file.quiet ? VerdictNote(*verdict, file.output) : ""; !note.empty())
            done += "; note: " + note;
        return done;
    };
    TRun run(o, std::move(tasks), work, encrypt ? "encrypted" : "decrypted");
    if (settings) settings->Threads = run.ThreadsPerFile();
    // With --wipe each output must be on disk before its source goes.
    DeferOutputFlushes(!o.wipe);
    return run.Run();
}

// Folders emptied by wipe -R, innermost first. A folder that still holds
// something stays, and the run then did not do all it was asked.
bool RemoveFolders(const std::vector<std::string>& folders, bool quiet) {
    bool removed = true;
    for (const auto& folder : folders) {
        if (::rmdir(folder.c_str()) == 0) {
            if (!quiet) std::cerr << folder << ": folder removed\n";
            continue;
        }
        const int err = errno;
        removed = false;
        if (err == ENOTEMPTY || err == EEXIST) std::cerr << folder << ": folder kept: it is not empty\n";
        else std::cerr << folder << ": failed: cannot remove the folder: " << std::strerror(err) << '\n';
    }
    return removed;
}

bool RunWipeMany(const Options& o) {
    TWalk walk = Walk(o.files);
    std::vector<TTask> tasks;
    for (auto& e : walk.Entries)
        tasks.push_back({std::move(e.Path), {}, e.Size, std::move(e.Note), std::move(e.Failure), e.Id});
    // A wipe in progress is finished after a stop: half a wipe would leave
    // a file neither whole nor gone.
    const TWork work = [](const TTask& task, const TJobProgress& progress) {
        WipeFile(task.Path, 100, progress, {}, task.Id);
        return std::string("wiped");
    };
    TRun run(o, std::move(tasks), work, "wiped");
    bool done = run.Run();
    if (o.removeFolders) done = RemoveFolders(walk.Folders, o.quiet) && done;
    return done;
}

}  // namespace

bool RunMany(const Options& o) { return o.command == Command::Wipe ? RunWipeMany(o) : RunCipher(o); }

}  // namespace morvane::cli

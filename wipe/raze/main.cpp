// raze: destroys the regular file its one parameter names.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "wipe/Wipe.h"
#include "wipe/WipeParameter.h"

namespace {

// Exit statuses: done, the wipe failed, the command line was refused, the
// wipe was stopped by a signal.
constexpr int Done = 0;
constexpr int Failed = 1;
// Given only before WipeFile is called. A file that WipeFile itself refuses, such as one with
// other hard links or one in use, ends with Failed instead.
constexpr int Refused = 2;
constexpr int Stopped = 3;

// Written by the signal handler while the wipe runs, hence volatile and sig_atomic_t. It is never
// cleared, so a request that comes before the wipe starts still counts.
volatile sig_atomic_t stopAsked = 0;

// Only sets the flag, because very little else may be done inside a signal handler. The wipe sees
// it through the callback that main passes to WipeFile.
void OnStopSignal(int) { stopAsked = 1; }

// SIGTERM, SIGINT and SIGHUP ask the wipe to stop between two of its steps
// instead of ending it in the middle of one. A reader of the messages that
// has gone away does not end it either.
void StopOnSignals() {
    // The empty braces leave sa_flags at zero, so SA_RESTART is not set and a blocking call that a
    // stop signal interrupts may fail with EINTR.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    ::sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
    action.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &action, nullptr);
}

// Keep this text in step with the code: it repeats the exit statuses above, the parameter syntax
// of ParseWipeParameter and the steps and refusals of WipeFile.
const char* const Help =
    "Usage: raze FILE/Cn\n"
    "       raze --help\n"
    "\n"
    "Destroys FILE, a regular file. The one parameter is the path followed\n"
    "directly by /C and n, the percentage of the file read back to verify the\n"
    "overwrite (0 to 100; 100 reads back all of it). The path is everything\n"
    "before the last /C that only digits follow, so it may contain blanks.\n"
    "\n"
    "Method:\n"
    "  1. The file is opened without following a symbolic link and checked on\n"
    "     the open descriptor: directories, devices, FIFOs, sockets and\n"
    "     symbolic links are refused and left as they are. So is a file with\n"
    "     other hard links, and one whose folder would not let this user\n"
    "     rename and remove it; nothing is touched then. The file is locked\n"
    "     (flock, exclusive): while anybody else holds a lock on it, such as\n"
    "     morvane reading it, it is refused as in use.\n"
    "  2. Its whole content is overwritten in place, once, with a pseudo-random\n"
    "     pattern keyed from the operating system's random source, and flushed\n"
    "     to the device (one pass is what NIST SP 800-88 calls \"Clear\").\n"
    "  3. n % of its blocks are dropped from the page cache, read back and\n"
    "     compared with the pattern (all blocks for 100, else an even random\n"
    "     sample).\n"
    "  4. The file is renamed to random names of decreasing length in its\n"
    "     folder, truncated to zero, flushed and unlinked; the folder is\n"
    "     flushed.\n"
    "\n"
    "What overwriting in place cannot promise:\n"
    "  - Copy-on-write and log-structured file systems (btrfs, ZFS, F2FS,\n"
    "    NILFS) write new data to new places; the old blocks may survive.\n"
    "  - Journaling file systems that journal data (ext3/ext4 with\n"
    "    data=journal) may keep copies in the journal; the default ordered\n"
    "    mode journals only metadata.\n"
    "  - SSDs and flash media remap blocks (wear levelling, spare blocks);\n"
    "    the former content may stay in cells the system cannot address.\n"
    "    Use the device's own secure erase or full-disk encryption there.\n"
    "  - Snapshots, backups, network and cloud copies, swap, hibernation\n"
    "    images and the files of editors are out of its reach.\n"
    "  - A file with other hard links is refused: overwriting it would destroy\n"
    "    the content seen through its other names too. Remove the other names\n"
    "    first, or wipe the file through its last one.\n"
    "  - Compressed or deduplicating storage may not place the pattern where\n"
    "    the old data was.\n"
    "\n"
    "SIGTERM, SIGINT or SIGHUP stop the wipe between two of its steps: before\n"
    "the overwrite nothing is touched; during it the message says how much was\n"
    "overwritten; afterwards the file keeps (or gets back) its name.\n"
    "\n"
    "Exit status: 0 when the file is gone and verified; 1 when the wipe failed\n"
    "(when only the verification failed the file is still removed, and the\n"
    "message says so); 2 when the command line was refused (nothing touched);\n"
    "3 when a signal stopped the wipe (the message says what is left).\n";

// Messages go to stderr, which leaves stdout to the help text. The text is passed as an argument
// to %s, so a percent sign in a path is not taken as a format.
void Say(const std::string& text) { std::fprintf(stderr, "raze: %s\n", text.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Help, stdout);
        // The text may still sit in the buffer of stdout, so a failed write, to a full disk for
        // example, may show only at the flush.
        return std::fflush(stdout) == 0 ? Done : Failed;
    }
    // A path with blanks has to be quoted by the shell: my file/C100 without quotes arrives as two
    // parameters and is refused.
    if (argc != 2) {
        Say("expected one parameter, FILE/Cn (see raze --help)");
        return Refused;
    }
    // Done before the wipe begins, so that from its first step on a signal sets the flag instead
    // of ending the process.
    StopOnSignals();
    const std::string parameter = argv[1];
    morvane::TWipeRequest request;
    try {
        request = morvane::ParseWipeParameter(parameter);
    } catch (const morvane::EWipeParameterError& e) {
        Say(parameter + ": refused: " + e.Message());
        return Refused;
    }
    // EWipeStoppedError derives from EWipeError, so its handler has to come first; otherwise a
    // stopped wipe would exit with 1 instead of 3.
    try {
        morvane::WipeFile(request.Path, request.VerifyPercent, {}, [] { return stopAsked != 0; });
    } catch (const morvane::EWipeStoppedError& e) {
        Say(e.Message());
        return Stopped;
    } catch (const morvane::EWipeError& e) {
        Say(e.Message());
        // This status does not tell that the file still exists: EWipeVerifyError lands here too,
        // after the file was removed. Only the message tells the two apart.
        return Failed;
    } catch (const std::exception& e) {
        // The path is added here because other exceptions need not name it, while the wipe errors
        // above already start with it.
        Say(request.Path + ": cannot wipe: " + e.what());
        return Failed;
    }
    // Reached only when WipeFile raised nothing. The flag is not looked at again, so a signal that
    // comes too late to stop the wipe still gives status 0.
    return Done;
}

// raze: destroys the regular file its one parameter names.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "wipe/Wipe.h"
#include "wipe/WipeParameter.h"

namespace {

// Exit statuses: done, the wipe failed, the command line was refused.
constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int Refused = 2;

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
    "     rename and remove it; nothing is touched then.\n"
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
    "Exit status: 0 when the file is gone and verified; 1 when the wipe failed\n"
    "(when only the verification failed the file is still removed, and the\n"
    "message says so); 2 when the command line was refused (nothing touched).\n";

void Say(const std::string& text) { std::fprintf(stderr, "raze: %s\n", text.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Help, stdout);
        return std::fflush(stdout) == 0 ? Done : Failed;
    }
    if (argc != 2) {
        Say("expected one parameter, FILE/Cn (see raze --help)");
        return Refused;
    }
    const std::string parameter = argv[1];
    morvane::TWipeRequest request;
    try {
        request = morvane::ParseWipeParameter(parameter);
    } catch (const morvane::EWipeParameterError& e) {
        Say(parameter + ": refused: " + e.Message());
        return Refused;
    }
    try {
        morvane::WipeFile(request.Path, request.VerifyPercent);
    } catch (const morvane::EWipeError& e) {
        Say(e.Message());
        return Failed;
    } catch (const std::exception& e) {
        Say(request.Path + ": cannot wipe: " + e.what());
        return Failed;
    }
    return Done;
}

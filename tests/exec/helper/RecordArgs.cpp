// Test helper for the launcher: records its arguments, then sleeps.
//
// MORVANE_HELPER_RECORD names the file that receives argc and each argument,
// every one followed by a NUL byte; it appears whole (written beside it,
// then renamed). MORVANE_HELPER_SLEEP_MS is how long to sleep afterwards.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (const char* record = std::getenv("MORVANE_HELPER_RECORD")) {
        // Its own part file: an earlier start may still be writing its own.
        const std::string part = std::string(record) + "." + std::to_string(::getpid()) + ".part";
        std::FILE* f = std::fopen(part.c_str(), "wb");
        if (f == nullptr) return 3;
        const std::string count = std::to_string(argc);
        std::fwrite(count.c_str(), 1, count.size() + 1, f);
        for (int i = 0; i < argc; ++i) {
            const std::string arg = argv[i];
            std::fwrite(arg.c_str(), 1, arg.size() + 1, f);
        }
        if (std::fclose(f) != 0 || std::rename(part.c_str(), record) != 0) return 3;
    }
    if (const char* ms = std::getenv("MORVANE_HELPER_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms)));
    return 0;
}

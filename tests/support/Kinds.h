// Real files of every kind the verdict on a decryption is tested with,
// made once per test program by tests/support/make_kinds.sh from what the
// system has (tar, gzip, xz, zstd, sqlite3, /usr/bin/bash ...).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/Run.h"
#include "support/TempDir.h"

namespace morvane::test {

class TKinds {
public:
    static const TKinds& Get() {
        static const std::unique_ptr<TKinds> kinds(new TKinds);
        return *kinds;
    }
    // text indented manual tar elf sqlite zeros gzip xz zstd pdf png random short
    static const std::vector<std::string>& Names() {
        static const std::vector<std::string> names = {"text", "indented", "manual", "tar", "elf", "sqlite", "zeros",
                                                       "gzip", "xz",       "zstd",   "pdf", "png", "random", "short"};
        return names;
    }
    std::string Path(const std::string& kind) const { return dir_ / kind; }

private:
    TKinds() {
        const TRun run = Run("/bin/bash", {MORVANE_MAKE_KINDS, dir_.Path().string()});
        if (run.Status != 0) throw std::runtime_error("make_kinds.sh failed: " + run.Err);
    }
    TempDir dir_;
};

}  // namespace morvane::test

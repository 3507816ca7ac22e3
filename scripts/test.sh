#!/usr/bin/env bash
# Installs what is missing, builds, runs the lint checks (scripts/lint.sh:
# format, clang-tidy, shellcheck) and every test: the release build's
# suite, the core and its tests under the address and undefined-behaviour
# sanitizers, the threaded file passes under the thread sanitizer, and each
# fuzz target for 30 seconds, then the Debian packages.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
scripts/setup.sh
scripts/build.sh
scripts/lint.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900
scripts/kernel_levels.sh build

echo "== the core under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs" --timeout 900

echo "== the threaded file passes under ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target morvane_rtl_tests morvane_cipher_tests morvane_job_tests morvane_xor_tests
ctest --preset tsan -j "$jobs" --timeout 900 -L threads

echo "== fuzzing"
scripts/fuzz.sh 30

# About 2.5 minutes on 2 cores: the build, a second one to compare, and a
# fresh Debian 12 from the mirror to install and purge the packages in.
echo "== the Debian packages: reproducible, installed and purged in a fresh Debian 12"
if [ "$(id -u)" -eq 0 ]; then
  log=$(mktemp)
  scripts/package.sh >"$log" 2>&1 || { tail -n 30 "$log"; exit 1; }
  rm -f "$log"
  scripts/check-package.sh dist/morvane-cli_*.deb dist/morvane_*.deb
else
  echo "SKIPPED: scripts/check-package.sh needs root (debootstrap and chroot)"
fi

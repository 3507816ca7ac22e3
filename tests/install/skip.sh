# shellcheck shell=bash
# Sourced by the install tests: ctest counts status 77 as a skip.
need() {  # need PROGRAM PACKAGE
  command -v "$1" >/dev/null || { echo "SKIPPED: $1 is missing (Debian package $2; scripts/setup.sh installs it)"; exit 77; }
}

#!/usr/bin/env bash
# Builds the Debian packages dist/morvane-cli_VERSION-1_ARCH.deb and
# dist/morvane_VERSION-1_ARCH.deb: a Release build without tests and
# benchmarks, with Debian's hardening flags, packed by CPack.
#   scripts/package.sh [BUILD-FOLDER [DIST-FOLDER]]   (build-package, dist)
# The packages are reproducible: the same sources give the same bytes, in
# any build folder. Every time stamp in them is SOURCE_DATE_EPOCH, by
# default the date of the newest entry of packaging/changelog.Debian.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package

build=${1:-build-package}
dist=${2:-dist}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/changelog.Debian -STimestamp)}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The build folder's path must not reach the binaries: dpkg-buildflags maps
# the sources' folder away, and the build's own files are named relative.
prefixMap="-ffile-prefix-map=$(realpath -m "$build")=."
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DMORVANE_TESTS=OFF -DMORVANE_BENCH=OFF -DMORVANE_WERROR=OFF -DMORVANE_DEBIAN_DOCS=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $prefixMap" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build"
rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack"
mkdir -p "$dist"
cp "$build"/cpack/*.deb "$dist/"
ls "$dist"/*.deb

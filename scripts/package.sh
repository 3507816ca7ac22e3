#!/usr/bin/env bash
# Builds the Debian package dist/morvane_VERSION-1_ARCH.deb: a Release build
# without tests and benchmarks in build-package/, with Debian's hardening
# flags, packed by CPack.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
build="build-package"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DMORVANE_TESTS=OFF -DMORVANE_BENCH=OFF -DMORVANE_WERROR=OFF -DMORVANE_DEBIAN_DOCS=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build"
rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack"
mkdir -p dist
cp "$build"/cpack/*.deb dist/
ls dist/*.deb

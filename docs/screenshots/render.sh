#!/usr/bin/env bash
# Renders launcher.png and blowfish.png into this folder from a build in build/.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build --target morvane_screenshots
QT_QPA_PLATFORM=offscreen build/tests/windows/morvane_screenshots docs/screenshots

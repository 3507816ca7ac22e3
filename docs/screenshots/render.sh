#!/usr/bin/env bash
# Renders the pictures of this folder (launcher.png, blowfish.png, xor.png,
# filewiper.png and blowfish-dark.png) from a build in build/.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build --target morvane_screenshots
QT_QPA_PLATFORM=offscreen build/tests/windows/morvane_screenshots docs/screenshots
QT_QPA_PLATFORM=offscreen build/tests/windows/morvane_screenshots docs/screenshots --dark

#!/usr/bin/env bash
# Installs what building and testing Morvane needs on Debian 12, skipping
# what is already there. With --package, also what scripts/package.sh,
# scripts/check-package.sh and data/icons/render.sh need; with --bench, what
# the side-by-side scripts of bench/ and their plot need (CI needs neither).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
  qt6-wayland libwayland-dev weston
  xvfb dbus at-spi2-core python3-pyatspi
  libssl-dev openssl libcrypto++-dev libbotan-2-dev
  libmagic-dev libmagic1
  e2fsprogs util-linux coreutils bindfs python3
  tar gzip xz-utils zstd sqlite3 groff-base
  desktop-file-utils appstream man-db bash-completion
  xauth x11-utils xdg-utils shared-mime-info libglib2.0-bin
  clang libclang-rt-14-dev
  clang-format clang-tidy shellcheck
)
for option in "$@"; do
  case $option in
    --package) packages+=(dpkg-dev file lintian debootstrap librsvg2-bin) ;;
    --bench) packages+=(ccrypt hyperfine time python3-matplotlib) ;;
    *) echo "setup.sh: unknown option $option (--package, --bench)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

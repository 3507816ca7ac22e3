#!/usr/bin/env bash
# Checks a built package (default: the newest dist/morvane_*.deb) as a new user
# meets it: lintian, then a fresh minimal Debian 12 made with debootstrap, in
# which apt-get installs the package with what it needs and both programs run.
# Needs root and Debian's mirror; the chroot is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
# The newest package; its name holds no blank.
# shellcheck disable=SC2012
deb=$(realpath "${1:-$(ls -t dist/morvane_*.deb | head -n 1)}")
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh: run it as root (debootstrap and chroot)" >&2; exit 2; }
scripts/setup.sh --package

echo "== lintian $(basename "$deb")"
lintian --info "$deb"

root=$(mktemp -d /var/tmp/morvane-chroot.XXXXXX)
chmod 755 "$root"  # apt inside drops to the _apt user, who must reach /
cleanup() {
  for m in dev/pts proc; do
    if mountpoint -q "$root/$m"; then umount "$root/$m"; fi
  done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

echo "== debootstrap --variant=minbase bookworm"
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$root.log" 2>&1 ||
  { tail -n 20 "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
mount -t devpts devpts "$root/dev/pts"
cp "$deb" "$root/tmp/"

echo "== apt-get install ./$(basename "$deb")"
chroot "$root" apt-get update -q >/dev/null
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")" \
  >"$root/tmp/apt.log" 2>&1 || { tail -n 20 "$root/tmp/apt.log"; exit 1; }
grep -E 'newly installed' "$root/tmp/apt.log"

echo "== the programs"
# The script is for the shell inside the system, which expands it there.
# shellcheck disable=SC2016
chroot "$root" /bin/bash -euo pipefail -c '
  cd /tmp
  morvane --version
  morvane-cli --help >/dev/null
  printf "a long enough password\n" > password
  head -c 10000 /dev/urandom > plain
  morvane-cli encrypt --cipher blowfish --password-file password plain secret.bf
  morvane-cli decrypt --cipher blowfish --password-file password secret.bf back
  cmp plain back
  if cmp -s plain secret.bf; then echo "the encrypted file is the plain text"; exit 1; fi
  echo "blowfish round trip: ok"
  status=0
  QT_QPA_PLATFORM=offscreen timeout 3 morvane || status=$?
  [ "$status" -eq 124 ] || { echo "morvane ended with status $status before 3 s"; exit 1; }
  echo "morvane (offscreen) still running after 3 s: ok"
  /usr/libexec/morvane/raze --help | head -n 1
'
echo "== done"

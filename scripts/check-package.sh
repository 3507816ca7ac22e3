#!/usr/bin/env bash
# Checks the built packages (default: dist/morvane-cli_*.deb and
# dist/morvane_*.deb) as a new user meets them:
#   - lintian on each;
#   - the same bytes again from a second build in another folder, and tar
#     members in sorted order (skip with MORVANE_SKIP_REBUILD=1);
#   - in a fresh minimal Debian 12 made with debootstrap: morvane-cli alone,
#     without and then with its recommends (what it brings is counted and
#     must stay under 5 packages and 5 MB without them); then morvane with
#     what it needs; both programs run; then both are purged with all they
#     brought, and the system must hold nothing that was not there before.
# Needs root and Debian's mirror; the chroot is removed afterwards.
#   scripts/check-package.sh [CLI-DEB GUI-DEB]
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh: run it as root (debootstrap and chroot)" >&2; exit 2; }
# The newest packages; their names hold no blank.
# shellcheck disable=SC2012
cli=$(realpath "${1:-$(ls -t dist/morvane-cli_*.deb | head -n 1)}")
# shellcheck disable=SC2012
gui=$(realpath "${2:-$(ls -t dist/morvane_*.deb | head -n 1)}")
scripts/setup.sh --package
started=$SECONDS
phase() { echo "== $* ($((SECONDS - started)) s)"; }

for deb in "$cli" "$gui"; do
  phase "lintian $(basename "$deb")"
  lintian --info "$deb"
done

phase "tar members in order"
for deb in "$cli" "$gui"; do
  members=$(dpkg-deb --fsys-tarfile "$deb" | tar -t)
  [ "$members" = "$(LC_ALL=C sort <<<"$members")" ] || { echo "$(basename "$deb"): members out of order"; exit 1; }
done

if [ "${MORVANE_SKIP_REBUILD:-0}" != 1 ]; then
  phase "a second build in another folder gives the same bytes"
  again=$(mktemp -d /var/tmp/morvane-rebuild.XXXXXX)
  scripts/package.sh "$again/build" "$again/dist" >"$again/log" 2>&1 || { tail -n 20 "$again/log"; exit 1; }
  for deb in "$cli" "$gui"; do
    cmp "$deb" "$again/dist/$(basename "$deb")" || { echo "$(basename "$deb") is not reproducible"; exit 1; }
  done
  rm -rf "$again"
fi

root=$(mktemp -d /var/tmp/morvane-chroot.XXXXXX)
chmod 755 "$root"  # apt inside drops to the _apt user, who must reach /
cleanup() {
  for m in dev/pts proc; do
    if mountpoint -q "$root/$m"; then umount "$root/$m"; fi
  done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

phase "debootstrap --variant=minbase bookworm"
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$root.log" 2>&1 ||
  { tail -n 20 "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
mount -t devpts devpts "$root/dev/pts"
cp "$cli" "$gui" "$root/tmp/"
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C "$@"; }
in_root apt-get update -q >/dev/null

# Every name on the system with its type, but for what apt, dpkg and the
# logs keep of their own work.
snapshot() {
  chroot "$root" find / -xdev \( -path /proc -o -path /dev -o -path /tmp -o -path /var/cache -o -path /var/log \
    -o -path /var/lib/apt -o -path /var/lib/dpkg \) -prune -o -printf '%y %p\n' | LC_ALL=C sort
}
snapshot >"$root/tmp/before"

# apt_install WHAT OPTIONS...: apt-get install, then what it brought:
# packages and disk space, also left in $brought.
apt_install() {
  local what=$1; shift
  in_root apt-get install -y -q "$@" "$what" >"$root/tmp/apt.log" 2>&1 || { tail -n 20 "$root/tmp/apt.log"; exit 1; }
  local packages size
  packages=$(sed -n 's/.* \([0-9]*\) newly installed.*/\1/p' "$root/tmp/apt.log")
  size=$(sed -n 's/^After this operation, \(.*\) of additional disk space will be used\./\1/p' "$root/tmp/apt.log" | tr -d ,)
  echo "$(basename "$what") $*: $packages packages, ${size:-0 B}"
  # A few are named; the windows' many are only counted.
  if [ "${packages:-0}" -le 5 ]; then sed -n '/NEW packages will be installed/,/newly installed/p' "$root/tmp/apt.log" | sed '1d;$d'; fi
  brought="$packages ${size:-0 B}"
}

phase "morvane-cli alone"
apt_install "/tmp/$(basename "$cli")" --no-install-recommends
read -r count amount unit <<<"$brought"
kb=$(awk -v a="$amount" -v u="$unit" 'BEGIN { m = u == "MB" ? 1000 : u == "GB" ? 1e6 : u == "B" ? 0.001 : 1; print a * m }')
awk -v c="$count" -v k="$kb" 'BEGIN { exit !(c < 5 && k < 5000) }' ||
  { echo "morvane-cli alone brings $count packages and $amount $unit: 5 and 5 MB at most"; exit 1; }
in_root apt-get purge -y -q morvane-cli >/dev/null
apt_install "/tmp/$(basename "$cli")"

phase "morvane"
apt_install "/tmp/$(basename "$gui")"

phase "the programs"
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
  QT_QPA_PLATFORM=offscreen timeout 3 morvane secret.bf || status=$?
  [ "$status" -eq 124 ] || { echo "morvane ended with status $status before 3 s"; exit 1; }
  echo "morvane (offscreen) with a file still running after 3 s: ok"
  /usr/libexec/morvane/raze --help | head -n 1
  rm -f password plain secret.bf back
'
owned=$(in_root dpkg -L morvane-cli morvane | LC_ALL=C sort -u)

phase "purge both and what they brought"
in_root apt-get purge -y -q --autoremove morvane morvane-cli >"$root/tmp/apt.log" 2>&1 ||
  { tail -n 20 "$root/tmp/apt.log"; exit 1; }
grep -E 'to remove' "$root/tmp/apt.log"
snapshot >"$root/tmp/after"
left=$(LC_ALL=C comm -13 "$root/tmp/before" "$root/tmp/after")
if [ -n "$left" ]; then
  echo "what the packages they brought left (caches their triggers made):"
  echo "$left"
fi
ours=$( (grep -i morvane <<<"$left" || true; LC_ALL=C comm -12 <(cut -d' ' -f2- <<<"$left" | LC_ALL=C sort) \
  <(grep -v '^/\.$' <<<"$owned")) | LC_ALL=C sort -u)
[ -z "$ours" ] || { echo "left behind by morvane or morvane-cli:"; echo "$ours"; exit 1; }
gone=$(LC_ALL=C comm -23 "$root/tmp/before" "$root/tmp/after")
[ -z "$gone" ] || { echo "gone from the system:"; echo "$gone"; exit 1; }
phase "done"

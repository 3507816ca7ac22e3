#!/usr/bin/env bash
# The encrypted files' types as a desktop sees them: the shared-mime-info
# package loads, each extension has its type, and the desktop entry is the
# default application for every one of them.
set -u
# shellcheck source=tests/install/skip.sh
. "$(dirname "$0")/skip.sh"
need update-mime-database shared-mime-info
need update-desktop-database desktop-file-utils
need xdg-mime xdg-utils
need gio libglib2.0-bin
mime=$1 desktop=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# As installed under a prefix, and as GNOME asks (xdg-mime goes through gio there).
export XDG_DATA_HOME=$scratch/share XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME
mkdir -p "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications"
cp "$mime" "$XDG_DATA_HOME/mime/packages/org.morvane.Morvane.xml"
cp "$desktop" "$XDG_DATA_HOME/applications/"
status=0
out=$(update-mime-database "$XDG_DATA_HOME/mime" 2>&1) || status=1
[ -z "$out" ] || { echo "FAILED: update-mime-database: $out"; status=1; }
update-desktop-database "$XDG_DATA_HOME/applications" || status=1

head -c 64 /dev/urandom > "$scratch/random"
for entry in xor:xor des:des idea:idea bf:blowfish rc4:rc4 rc5:rc5 BF:blowfish; do
  extension=${entry%%:*} type=application/x-morvane-${entry#*:}
  cp "$scratch/random" "$scratch/plan.txt.$extension"
  got=$(xdg-mime query filetype "$scratch/plan.txt.$extension")
  [ "$got" = "$type" ] || { echo "FAILED: plan.txt.$extension is '$got', wanted $type"; status=1; }
  got=$(xdg-mime query default "$type")
  [ "$got" = org.morvane.Morvane.desktop ] || { echo "FAILED: $type opens with '$got'"; status=1; }
  grep -q '<comment>Morvane .*-encrypted file</comment>' "$XDG_DATA_HOME/mime/${type}.xml" ||
    { echo "FAILED: $type has no comment"; status=1; }
done
# The plain text the files came from keeps its own type.
echo "plain text" > "$scratch/plan.txt"
got=$(xdg-mime query filetype "$scratch/plan.txt")
[ "$got" = text/plain ] || { echo "FAILED: plan.txt is '$got'"; status=1; }
exit $status

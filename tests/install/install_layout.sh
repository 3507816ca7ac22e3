#!/usr/bin/env bash
# cmake --install into a scratch prefix puts every file where it belongs, with
# its mode, and nothing else; the installed programs run from there.
set -u
build=$1 gui=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/usr  # appstreamcli validate-tree looks under usr/

# The command line and the windows are installed (and packed) apart: each
# component has its own files.
cliFiles=(
  '755 bin/morvane-cli'
  '755 libexec/morvane/raze'
  '644 share/man/man1/morvane-cli.1.gz'
  '644 share/bash-completion/completions/morvane-cli'
)
guiFiles=(
  '755 bin/morvane'
  '644 share/man/man1/morvane.1.gz'
  '644 share/applications/org.morvane.Morvane.desktop'
  '644 share/metainfo/org.morvane.Morvane.metainfo.xml'
  '644 share/mime/packages/org.morvane.Morvane.xml'
  '644 share/icons/hicolor/scalable/apps/org.morvane.Morvane.svg'
  '644 share/icons/hicolor/48x48/apps/org.morvane.Morvane.png'
  '644 share/icons/hicolor/128x128/apps/org.morvane.Morvane.png'
  '644 share/icons/hicolor/256x256/apps/org.morvane.Morvane.png'
)

status=0
# component NAME EXPECTED...: installs the component alone and compares.
# Naming a component keeps the build's own install_manifest.txt, which a
# user's uninstall reads, as it was.
component() {
  local name=$1; shift
  local alone=$scratch/$name/usr
  cmake --install "$build" --prefix "$alone" --component "$name" >/dev/null || { echo "FAILED: cmake --install $name"; exit 1; }
  local got want
  got=$(cd "$alone" && find . ! -type d -printf '%m %P\n' | sort)
  want=$(printf '%s\n' "$@" | sort)
  if [ "$got" != "$want" ]; then
    echo "FAILED: the files of $name differ from the expected ones (< expected, > installed):"
    diff <(echo "$want") <(echo "$got")
    status=1
  fi
  cmake --install "$build" --prefix "$prefix" --component "$name" >/dev/null
}
component cli "${cliFiles[@]}"
if [ "$gui" = ON ]; then component gui "${guiFiles[@]}"; fi

# Every PNG is as large as the folder it sits in says.
for png in "$prefix"/share/icons/hicolor/*x*/apps/*.png; do
  [ -e "$png" ] || continue
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
  [ "${w}x${h}" = "$size" ] || { echo "FAILED: $png is ${w}x${h}"; status=1; }
done

# The programs run from where they were installed.
"$prefix/bin/morvane-cli" --help >/dev/null || { echo "FAILED: installed morvane-cli --help"; status=1; }
"$prefix/libexec/morvane/raze" --help >/dev/null || { echo "FAILED: installed raze --help"; status=1; }
if [ "$gui" = ON ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/morvane" --version >/dev/null ||
    { echo "FAILED: installed morvane --version"; status=1; }
  # The metadata's launchable and the desktop entry it names agree in the tree.
  if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate-tree --no-net --strict "$scratch" 2>&1) || { echo "$out"; status=1; }
  fi
  icon=$(sed -n 's/^Icon=//p' "$prefix/share/applications/org.morvane.Morvane.desktop")
  [ -e "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || { echo "FAILED: no icon named $icon"; status=1; }
fi
exit $status

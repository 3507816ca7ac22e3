#!/usr/bin/env bash
# A program's --help and the OPTIONS of its manual page name the same
# options, short and long forms paired alike.
#   help_matches_man.sh PROGRAM PAGE [PROGRAM PAGE]...
set -u
status=0

# The options of --help: the lines of the option list that begin with one.
from_help() {
  env -u DISPLAY -u WAYLAND_DISPLAY "$1" --help |
    sed -n 's/^  \(-[A-Za-z0-9]\), \(--[a-z][a-z-]*\).*/\1 \2/p; s/^      \(--[a-z][a-z-]*\).*/\1/p' | sort
}

# The options of the page: the first line after each .TP of its OPTIONS.
from_page() {
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$1" | awk '/^\.TP/ {
      getline; gsub(/\\-/, "-"); short = ""; long = ""
      n = split($0, word, /[ "]+/)
      for (i = 1; i <= n; i++) {
        if (word[i] ~ /^--[a-z][a-z-]*$/) long = word[i]
        else if (word[i] ~ /^-[A-Za-z0-9]$/) short = word[i]
      }
      if (long != "") print (short != "" ? short " " : "") long
    }' | sort
}

while [ $# -ge 2 ]; do
  program=$1 page=$2
  shift 2
  help=$(from_help "$program")
  man=$(from_page "$page")
  if [ -z "$help" ] || [ "$help" != "$man" ]; then
    echo "FAILED: $(basename "$program") --help and $(basename "$page") differ (< --help, > page):"
    diff <(echo "$help") <(echo "$man")
    status=1
  fi
done
exit $status

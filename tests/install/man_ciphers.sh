#!/usr/bin/env bash
# The manual page of morvane-cli names the ciphers that the program offers,
# in its order: the names under --cipher, the extensions, and the rows of
# the password table (whose first column is the cipher's title).
#   man_ciphers.sh PAGE MORVANE-CLI
set -u
page=$1 cli=$2
# The cipher list as --help prints it: NAME EXTENSION RULE...
offered=$("$cli" --help | sed -n '/^Ciphers/,/^$/s/^  \([a-z0-9]*\) *\(\.[a-z0-9]*\) .*/\1 \2/p')
names=$(cut -d' ' -f1 <<<"$offered" | xargs)
extensions=$(cut -d' ' -f2 <<<"$offered" | xargs)

# Words set in bold (.B and .BR lines) between two patterns of the page.
bold_between() {
  sed -n "/$1/,/$2/s/^\.B[R]* \(\.\{0,1\}[a-z0-9]*\).*/\1/p" "$page" | xargs
}
in_page_names=$(bold_between '^The algorithm:' '^Required for')
in_page_extensions=$(sed -n '/^\.RB ( \.xor/,/)$/s/^\.R*BR* (\{0,1\} *\(\.[a-z0-9]*\).*/\1/p' "$page" | xargs)
in_page_table=$(sed -n '/^How much of it each cipher uses/,/^\.TE/{/^\.T[SE]/d;/^l l\./d;/^How/d;p}' "$page" |
  cut -f1 | tr '[:upper:]' '[:lower:]' | xargs)

status=0
same() {  # WHAT IN-PAGE WANTED
  if [ "$2" != "$3" ]; then
    echo "FAILED: the page's $1 are '$2'; --help offers '$3'"
    status=1
  fi
}
[ -n "$names" ] || { echo "FAILED: no ciphers in --help"; exit 1; }
same "cipher names" "$in_page_names" "$names"
same "extensions" "$in_page_extensions" "$extensions"
same "password table rows" "$in_page_table" "$names"
exit $status

#!/usr/bin/env bash
# Makes one file of each kind the verdict on a decryption is tested with,
# from what a Debian system has, into the folder DIR:
#   text indented manual tar elf sqlite zeros gzip xz zstd pdf png random short
# The same runs give the same bytes (fixed times, names and seeds), so the
# tests that use them are repeatable.
set -euo pipefail
dir=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$dir"
cd "$dir"
licences=/usr/share/common-licenses

cp "$licences/GPL-3" text                 # prose
cp "$licences/Apache-2.0" indented        # runs of blanks at the start of lines
# -Tutf8: the same bytes whatever the locale (nroff writes ASCII without one)
nroff -Tutf8 -man -rLL=78n "$root/docs/man/morvane-cli.1" 2>/dev/null > manual  # overstrike and padding
tar --create --file=tar --sort=name --mtime=2020-01-01 --owner=0 --group=0 --numeric-owner \
  -C "$licences" GPL-3 Apache-2.0 BSD
cp /usr/bin/bash elf
sqlite3 sqlite <<'SQL'
CREATE TABLE notes (id INTEGER PRIMARY KEY, title TEXT, body TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
INSERT INTO notes SELECT i, 'note ' || i, 'the body of note ' || i || ', kept for later' FROM n;
SQL
head -c 1048576 /dev/zero > zeros
# Random bytes from a fixed seed: AES-CTR over zeros.
random_bytes() { (openssl enc -aes-128-ctr -K "$2" -iv 0 -nosalt < /dev/zero 2>/dev/null || true) | head -c "$1"; }
random_bytes 65536 000102030405060708090a0b0c0d0e0f > random
gzip -9 -n -c < tar > tar.gz && mv tar.gz gzip
xz -9 -c < text > text.xz && mv text.xz xz
zstd -19 -q -c < tar > tar.zst && mv tar.zst zstd
cp "$root/data/icons/48x48/org.morvane.Morvane.png" png
printf 'Meet at the station at nine.\n' > short

# A one-page PDF with a line of text, its cross-reference table worked out.
{
  objects=(
    "<< /Type /Catalog /Pages 2 0 R >>"
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>"
    "<< /Length 44 >>
stream
BT /F1 24 Tf 72 700 Td (Plan for May) Tj ET
endstream"
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
  )
  body="%PDF-1.4"$'\n'
  offsets=()
  for i in "${!objects[@]}"; do
    offsets+=("${#body}")
    body+="$((i + 1)) 0 obj"$'\n'"${objects[$i]}"$'\n'"endobj"$'\n'
  done
  xref=${#body}
  printf '%s' "$body"
  printf 'xref\n0 %d\n0000000000 65535 f \n' $((${#objects[@]} + 1))
  for o in "${offsets[@]}"; do printf '%010d 00000 n \n' "$o"; done
  printf 'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' $((${#objects[@]} + 1)) "$xref"
} > pdf

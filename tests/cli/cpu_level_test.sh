#!/usr/bin/env bash
# MORVANE_CPU_LEVEL through the built morvane-cli: a value that names no
# level is refused with the accepted names before anything is written; the
# names it takes, and none, give the same bytes.
set -u
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() { echo "FAILED: $*"; failed=1; }

head -c 70000 /dev/urandom > src
printf 'level password\n' > pw
encrypt() {  # OUTPUT CIPHER [OPTIONS...]
  local out=$1 cipher=$2; shift 2
  "$cli" encrypt -q -f --cipher "$cipher" "$@" --password-file pw src "$out" 2>err </dev/null
}

# The serial CBC encryption of DES runs no kernel, and is refused all the same.
for value in AVX2 bogus 'avx2 '; do
  for run in 'des' 'des --mode cbc --iv IV-text!' 'blowfish --mode cfb --iv IV-text!' 'rc4' 'rc5'; do
    printf 'kept' > out
    # shellcheck disable=SC2086 # the options are split as written
    MORVANE_CPU_LEVEL=$value encrypt out $run
    status=$?
    [ "$status" -eq 1 ] || fail "'$value', $run: exit $status, wanted 1"
    grep -qxF "morvane-cli: MORVANE_CPU_LEVEL is \"$value\", which names no kernel level; it takes portable, avx2 or avx512" err ||
      { fail "'$value', $run: the message"; cat err; }
    [ "$(cat out)" = kept ] || fail "'$value', $run: the output was touched"
  done
done

for cipher in des idea blowfish rc4 rc5; do
  encrypt detected "$cipher" || fail "$cipher at the detected level"
  for value in '' portable avx2 avx512; do
    MORVANE_CPU_LEVEL=$value encrypt out "$cipher" || { fail "$cipher at '$value'"; cat err; continue; }
    cmp -s out detected || fail "$cipher at '$value' gives other bytes"
  done
done

[ "$failed" -eq 0 ] && echo "cpu level: passed"
exit "$failed"

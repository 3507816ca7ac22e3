#!/usr/bin/env bash
# The verdict on decryptions through morvane-cli, on real files of every
# kind: decrypt --wipe wipes only a plausible output, and every decryption
# notes what its output looks like.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"
"$(dirname "$0")/../support/make_kinds.sh" "$work/kinds" || { echo "make_kinds.sh failed"; exit 1; }
printf 'Tr0ub4dor&3\n' > "$work/bad"

random_refusal="morvane-cli: not wiping enc: the output looks like random data; the password, mode, IV or rounds may be wrong"

# What the right settings give, by kind and mode: wiped, random (no judge
# can tell random plain text from a wrong key) or cannot tell (a manual
# page's first block in CBC and CFB, the short text's 21 bytes after it).
expected() {  # KIND MODE
  case "$1:$2" in
    random:*) echo random ;;
    manual:cbc | manual:cfb | short:cfb) echo cannot ;;
    *) echo wiped ;;
  esac
}

# Decrypting with the right settings gives the plain text back, padding aside.
same_as_plain() {  # KIND FILE
  cmp -s "../kinds/$1" <(head -c "$(stat -c %s "../kinds/$1")" "$2")
}

# A decryption that must not wipe: exit 1, both files kept, the message.
refused() {  # KIND-OF-REFUSAL ARGS...
  local kind=$1; shift
  rm -f dec
  run 1 decrypt --wipe "$@" enc dec || return 1
  if [ ! -e enc ] || [ ! -e dec ]; then echo "  a file went missing: $*"; return 1; fi
  case $kind in
    random) grep -qxF "$random_refusal" err ;;
    cannot) grep -q "^morvane-cli: not wiping enc: cannot tell whether dec is right (.*); check dec, then run morvane-cli wipe enc$" err ;;
  esac || { echo "  unexpected message for $kind: $*"; cat err; return 1; }
}

# Wrong settings: the source is kept, or, where they happen to give the plain
# text all the same (CBC and CFB agree on a file of zeros), wiped after it.
wrong() {  # ENCRYPT-OPTIONS -- DECRYPT-OPTIONS
  local enc_opts=()
  while [ "$1" != -- ]; do enc_opts+=("$1"); shift; done
  shift
  rm -f dec
  "$cli" decrypt --wipe "$@" enc dec 2>err </dev/null
  case $? in
    1) [ -e enc ] && grep -q "^morvane-cli: not wiping enc: " err ;;
    0) same_as_plain "$kind" dec && run 0 encrypt "${enc_opts[@]}" "../kinds/$kind" enc ;;
    *) false ;;
  esac || { echo "  wrong settings, wrong outcome: $*"; cat err; return 1; }
}

# One kind in one cipher and mode: every wrong setting keeps the source,
# then the right ones wipe it (or keep it, as expected() says).
kind_in() {  # KIND CIPHER MODE [EXTRA...]
  kind=$1
  local cipher=$2 mode=$3; shift 3
  local base=(-q -c "$cipher" "$@") iv=()
  [ "$mode" = ecb ] || [ "$mode" = - ] || iv=(--iv 'vector!!')
  local right=("${base[@]}")
  [ "$mode" = - ] || right+=(-m "$mode")
  right+=("${iv[@]}" --password-file pw)
  run 0 encrypt "${right[@]}" "../kinds/$kind" enc || return 1
  # The wrong password is refused outright.
  rm -f dec
  run 1 decrypt --wipe "${right[@]/#pw/../bad}" enc dec && [ -e enc ] || return 1
  local tries=()
  if [ "$mode" != - ]; then
    for other in ecb cbc cfb; do
      [ "$other" = "$mode" ] && continue
      local other_iv=""
      [ "$other" = ecb ] || other_iv="--iv vector!!"
      tries+=("${base[*]} -m $other $other_iv --password-file pw")
    done
    [ "$mode" = ecb ] || tries+=("${base[*]} -m $mode --iv Xq3kP9aZ --password-file pw")
  fi
  [ "$cipher" = rc5 ] && tries+=("-q -c rc5 -r 8 -m $mode ${iv[*]} --password-file pw")
  [ "$cipher" = xor ] && tries+=("-q -c xor -l low --password-file pw")
  local t
  for t in "${tries[@]}"; do
    # shellcheck disable=SC2086
    wrong "${right[@]}" -- $t || return 1
  done
  rm -f dec
  case $(expected "$kind" "$mode") in
    wiped) run 0 decrypt "${right[@]}" --wipe enc dec && [ ! -e enc ] && same_as_plain "$kind" dec ;;
    random) refused random "${right[@]}" ;;
    cannot) refused cannot "${right[@]}" ;;
  esac
}

kinds="text indented manual tar elf sqlite zeros gzip xz zstd pdf png random short"
for kind in $kinds; do
  for combo in "blowfish ecb" "des cbc" "idea cfb" "rc5 cbc -r 12" "rc4 -" "xor - -l high"; do
    # shellcheck disable=SC2086
    check "$kind, $combo" kind_in "$kind" $combo
  done
done

# ---- Notes ------------------------------------------------------------------

notes() {
  run 0 encrypt -q -c blowfish --password-file pw ../kinds/tar enc || return 1
  run 0 decrypt -c blowfish --password-file pw enc dec || return 1
  grep -qx "morvane-cli: note: dec looks like: POSIX tar archive (GNU)" err || return 1
  run 0 decrypt -f -c blowfish --password-file ../bad enc dec || return 1
  grep -qx "morvane-cli: note: dec looks like random data: was the password right?" err || return 1
  run 0 decrypt -q -f -c blowfish --password-file ../bad enc dec && [ ! -s err ] || return 1
  "$cli" decrypt -c blowfish --password-file ../bad enc - 2>err >/dev/null </dev/null &&
    grep -qx "morvane-cli: note: standard output looks like random data: was the password right?" err
}
check "every decryption notes what its output looks like, exit 0; --quiet says nothing" notes

iv_named() {
  run 0 encrypt -q -c idea -m cbc --iv 'vector!!' --password-file pw ../kinds/text enc || return 1
  run 0 decrypt -c idea -m cbc --iv 'Xq3kP9aZ' --password-file pw enc dec || return 1
  grep -qx "morvane-cli: note: the first block of dec looks like random data: was the IV right?" err || return 1
  run 1 decrypt -f -c idea -m cbc --iv 'Xq3kP9aZ' --wipe --password-file pw enc dec || return 1
  grep -qx "morvane-cli: not wiping enc: the first block of the output looks like random data; the IV may be wrong" err
}
check "a wrong IV is named" iv_named

never_encrypted() {
  cp ../kinds/tar plain.tar
  run 1 decrypt -c des --wipe --password-file pw plain.tar out && [ -e plain.tar ] || return 1
  run 1 decrypt -c rc5 -m cbc --iv 'vector!!' --wipe --password-file pw plain.tar out2 && [ -e plain.tar ]
}
check "decrypt --wipe of a file never encrypted keeps it" never_encrypted

# ---- Without libmagic ---------------------------------------------------------

no_libmagic() {
  run 0 encrypt -q -c blowfish --password-file pw ../kinds/tar enc || return 1
  MORVANE_LIBMAGIC=libmorvane-no-such-magic.so.1 run 1 decrypt --wipe -c blowfish --password-file pw enc dec || return 1
  [ -e enc ] && grep -qx "morvane-cli: not wiping enc: cannot tell whether dec is right (the file type library is not available: libmorvane-no-such-magic.so.1 is not installed); check dec, then run morvane-cli wipe enc" err || return 1
  MAGIC=/nonexistent/magic.mgc run 1 decrypt -f --wipe -c blowfish --password-file pw enc dec || return 1
  [ -e enc ] && grep -q "the file type database of libmagic cannot be loaded" err || return 1
  # Random data needs no library to be called so.
  MORVANE_LIBMAGIC=libmorvane-no-such-magic.so.1 run 1 decrypt -f --wipe -c blowfish --password-file ../bad enc dec &&
    grep -qxF "$random_refusal" err && [ -e enc ]
}
check "without libmagic or its database nothing is wiped" no_libmagic

finish

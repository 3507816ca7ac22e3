#!/usr/bin/env bash
# morvane-cli with -R: folders walked, one line per file, the summary and the
# exit status, a real signal in the middle of a run, wipe -R.
set -u
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

# A tree with what the walk takes and what it passes by.
make_tree() {
  mkdir -p docs/sub docs/empty
  head -c 5000 /dev/urandom > docs/a
  head -c 1 /dev/urandom > "docs/sub/b c"
  : > docs/sub/empty-file
  head -c 100000 /dev/urandom > docs/sub/d.txt
  echo old > docs/sub/old.bf
  ln -s a docs/link
  mkfifo docs/fifo
}

walk_and_round_trip() {
  make_tree
  cp -r docs orig
  run 0 encrypt -R -c blowfish --password-file pw docs || return 1
  expect_line "docs/a: encrypted -> docs/a.bf" && expect_line "docs/sub/b c: encrypted -> docs/sub/b c.bf" &&
    expect_line "docs/link: skipped: is a symbolic link" && expect_line "docs/fifo: skipped: is a FIFO" &&
    expect_line "docs/sub/old.bf: skipped: already ends in .bf" &&
    expect_line "morvane-cli: 7 files: 4 encrypted, 3 skipped" || return 1
  # The same bytes as the single-file form gives.
  run 0 encrypt -q -c blowfish --password-file pw docs/sub/d.txt single.bf && cmp -s single.bf docs/sub/d.txt.bf || return 1
  # Back again: decrypt takes only what ends in the extension.
  rm docs/a "docs/sub/b c" docs/sub/d.txt docs/sub/empty-file
  run 0 decrypt -R -c blowfish --password-file pw docs || return 1
  # The verdict's note follows ("looks like random data": the sources are random).
  grep -q "^docs/sub/d.txt.bf: decrypted -> docs/sub/d.txt; note: " err &&
    expect_line "docs/link: skipped: is a symbolic link" || return 1
  local f
  for f in a "sub/b c" sub/d.txt sub/empty-file; do
    cmp -s "orig/$f" <(head -c "$(stat -c %s "orig/$f")" "docs/$f") || { echo "  $f differs"; return 1; }
  done
}
check "encrypt -R and decrypt -R: every regular file, links and FIFOs passed by, the bytes of the single form" \
  walk_and_round_trip

existing_outputs() {
  make_tree
  printf mine > docs/a.bf
  run 1 encrypt -R -c blowfish --password-file pw docs || return 1
  expect_line "docs/a: skipped: docs/a.bf exists; use --force to replace it" && [ "$(cat docs/a.bf)" = mine ] &&
    [ -s docs/sub/d.txt.bf ] || return 1
  run 0 encrypt -R -f -q -c blowfish --password-file pw docs/a && [ "$(stat -c %s docs/a.bf)" -eq 5000 ] && [ ! -s err ]
}
check "an existing output is skipped without --force (exit 1), replaced with it" existing_outputs

failures() {
  make_tree
  mkdir docs/a.bf
  run 1 encrypt -R -c blowfish --password-file pw docs nothing-here || return 1
  expect_line "docs/a: failed: docs/a.bf: is a directory; name a file as OUTPUT" &&
    expect_line "nothing-here: failed: No such file or directory" &&
    expect_line "morvane-cli: 8 files: 3 encrypted, 3 skipped, 2 failed" && [ -s docs/sub/d.txt.bf ]
}
check "a file that fails is named, the others are done, exit 1" failures

password_once() {
  make_tree
  on_terminal 'correct horse\ncorrect horse\n' "$cli" encrypt -R -c rc4 docs
  [ "$(grep -c 'Password:' tty)" -eq 1 ] && [ "$(grep -c 'Password again:' tty)" -eq 1 ] &&
    grep -q "5 encrypted" tty && [ -s docs/sub/d.txt.rc4 ]
}
progress_over_the_run() {
  mkdir many
  for i in $(seq 1 30); do head -c 1000000 /dev/zero > "many/f$i"; done
  on_terminal "" "$cli" encrypt -R -c des -m cbc --iv vector12 --threads 1 --password-file pw many
  grep -q "files .* MB/s .* left" tty && grep -q "30 encrypted" tty
}
# SIGTERM: a background command of sh ignores SIGINT, and keeps ignoring it.
prompt_interrupted() {
  make_tree
  on_terminal '' sh -c "'$cli encrypt -R -c des docs & p=\$!; sleep 1; kill -TERM \$p; sleep 2; kill -KILL \$p; wait \$p; echo status=\$?'"
  grep -q "status=143" tty && [ -z "$(find docs -name '*.des')" ]
}
if have_script; then
  check "the password is asked once for all files" password_once
  check "a signal at the prompt ends the run at once" prompt_interrupted
  check "a progress line over the whole run on a terminal" progress_over_the_run
else
  skip "terminal prompts and progress" "script(1) from util-linux is missing"
fi

usage() {
  local args
  mkdir docs
  while IFS= read -r args; do
    eval "run 2 $args" || return 1
    grep -q "^Usage:" err || return 1
  done <<'CASES'
encrypt -R -c des --password-file pw
encrypt -R -c des --password-file pw -
encrypt -c des --remove-folders --password-file pw docs
wipe --remove-folders docs
CASES
  run 2 encrypt -c rc5 -r docs --password-file pw || return 1
  expect_line "morvane-cli: -r takes a whole number from 0 to 255; did you mean -R (--recursive)?" || return 1
  run 2 encrypt -c rc5 -r 300 --password-file pw docs && ! grep -q "did you mean" err
}
check "-R needs files or folders, not standard input; -r with a word points to -R" usage

wipe_and_cbc() {
  make_tree
  cp docs/a kept
  run 0 encrypt -R -c des -m cbc --iv 'vector!!' --wipe --password-file pw docs || return 1
  expect_line "docs/a: encrypted -> docs/a.des; source wiped" && [ ! -e docs/a ] && [ ! -e docs/sub/d.txt ] || return 1
  run 0 decrypt -q -c des -m cbc --iv 'vector!!' --password-file pw docs/a.des back && cmp -s kept <(head -c 5000 back)
}
check "encrypt -R --wipe wipes each source once its output reads back" wipe_and_cbc

# A folder of the tree swapped for a link after the walk: the wipe reaches
# another file under the walked name, and must leave it. The password comes
# through a FIFO, which is opened only once the walk is done.
swapped_folder() {
  mkdir -p docs/sub elsewhere && echo mine > docs/sub/f && echo "not part of the tree" > elsewhere/f
  mkfifo pwfifo
  "$cli" encrypt -R -c blowfish --wipe --password-file pwfifo docs 2>err </dev/null &
  local pid=$!
  {
    mv docs/sub docs/walked && ln -s ../elsewhere docs/sub
    cat pw
  } > pwfifo
  wait "$pid"
  local got=$?
  [ "$got" -eq 1 ] || { echo "  exit $got, wanted 1"; cat err; return 1; }
  [ "$(cat elsewhere/f)" = "not part of the tree" ] || { cat err; return 1; }
  grep -q "^docs/sub/f: failed: .*leads to another file" err
}
check "encrypt -R --wipe leaves a file that a swapped folder put under a walked name" swapped_folder

wipe_recursive() {
  make_tree
  mkdir -p gone/deeper && echo 1 > gone/one && echo 2 > gone/deeper/two
  ln docs/sub/d.txt hard-link
  run 1 wipe -R --remove-folders docs gone || return 1
  expect_line "docs/link: skipped: is a symbolic link" &&
    grep -q "^docs/sub/d.txt: failed: .*1 other hard link" err &&
    expect_line "docs/a: wiped" && expect_line "gone/deeper: folder removed" && expect_line "gone: folder removed" &&
    expect_line "docs: folder kept: it is not empty" || return 1
  [ ! -e gone ] && [ ! -e docs/a ] && [ ! -e docs/empty ] && [ -e docs/sub/d.txt ] && [ -L docs/link ] && [ -p docs/fifo ]
}
check "wipe -R: links passed by, hard links refused, emptied folders removed with --remove-folders" wipe_recursive

# A real SIGTERM once the run is under way: the files reported done are
# whole, no other output and no temporary file is left, and the summary
# counts the rest. Files of several buffers in a serial mode at 255 rounds
# keep both workers busy long enough to be stopped in the middle. FOLDER:
# where the run works (a bindfs mount has no unnamed files, so a named
# temporary is in flight there); SEEN: the same folder, where the results
# are looked at (the folder under the mount).
interrupted() {
  local folder=$1 seen=${2:-$1} files=20
  mkdir -p "$folder"
  for i in $(seq -w 1 $files); do head -c 8000000 /dev/urandom > "$folder/f$i"; done
  local cipher=(-c rc5 -r 255 -m cbc --iv 'vector!!')
  "$cli" encrypt -R "${cipher[@]}" --threads 2 --password-file pw "$folder" 2>err </dev/null &
  local pid=$! i
  for i in $(seq 1 200); do grep -q ': encrypted -> ' err && break; sleep 0.05; done
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  [ "$status" -eq 143 ] || { echo "  exit $status"; cat err; return 1; }
  grep -q "^morvane-cli: stopped by SIGTERM: [0-9]* encrypted, .*[0-9]* not started ($folder/f[0-9]* and the" err ||
    { echo "  no summary:"; cat err; return 1; }
  local done=0 source output
  while IFS= read -r line; do
    source=$seen/${line#"$folder"/}
    source=${source%%: encrypted -> *}
    output=$seen/${line##*: encrypted -> "$folder"/}
    if ! "$cli" decrypt -q "${cipher[@]}" --password-file pw "$output" "$source.back" 2>/dev/null ||
      ! cmp -s "$source" "$source.back"; then
      echo "  $output does not decrypt to $source"
      return 1
    fi
    rm "$source.back"
    done=$((done + 1))
  done < <(grep ': encrypted -> ' err)
  [ "$(find "$seen" -name '*.rc5' | wc -l)" -eq "$done" ] || { echo "  outputs not reported done:"; ls "$seen"; return 1; }
  [ -z "$(find "$seen" -name '.*')" ] || { echo "  left behind:"; ls -a "$seen"; return 1; }
  local stopped not_started
  stopped=$(grep -c ': stopped; nothing written' err)
  not_started=$(sed -n 's/.*, \([0-9]*\) not started.*/\1/p' err)
  if [ "$stopped" -lt 1 ] || [ $((done + stopped + not_started)) -ne $files ]; then
    cat err
    return 1
  fi
}
check "a SIGTERM stops the run: done files whole, nothing else left, the summary says which" interrupted run

# A stop while wipe -R works: the file under way is wiped to its end, no
# other is touched, and nothing is left half overwritten or renamed.
wipe_interrupted() {
  local files=40 i
  mkdir docs kept
  for i in $(seq 1 $files); do head -c 8000000 /dev/urandom > "docs/f$i"; done
  cp docs/* kept/
  "$cli" wipe -R docs 2>err </dev/null &
  local pid=$!
  for i in $(seq 1 200); do grep -q ': wiped$' err && break; sleep 0.05; done
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  [ "$status" -eq 143 ] || { echo "  exit $status"; cat err; return 1; }
  grep -q '^morvane-cli: stopped by SIGTERM: [0-9]* wiped, [0-9]* not started' err || { cat err; return 1; }
  ! grep -q '^docs/.*: stopped' err || { echo "  a wipe was cut short:"; cat err; return 1; }
  for i in $(seq 1 $files); do
    if grep -qx "docs/f$i: wiped" err; then
      [ ! -e "docs/f$i" ] || { echo "  docs/f$i reported wiped, still there"; return 1; }
    else
      cmp -s "docs/f$i" "kept/f$i" || { echo "  docs/f$i neither wiped nor whole"; return 1; }
    fi
  done
  [ "$(find docs -type f | wc -l)" -eq "$(sed -n 's/.*, \([0-9]*\) not started.*/\1/p' err)" ] ||
    { echo "  left in docs:"; ls -a docs; cat err; return 1; }
}
check "a SIGTERM during wipe -R: the file under way wiped to its end, the others whole" wipe_interrupted

if [ "$(id -u)" -eq 0 ] && command -v bindfs >/dev/null; then
  interrupted_on_bindfs() {
    mkdir real view
    bindfs real view || return 1
    interrupted view real
    local status=$?
    fusermount -u view 2>/dev/null || umount view
    return $status
  }
  check "the same on a file system without unnamed files" interrupted_on_bindfs
else
  skip "a stopped run on bindfs" "needs root and bindfs"
fi

finish

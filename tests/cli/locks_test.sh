#!/usr/bin/env bash
# morvane-cli between others who hold a file: wipe refuses a file that
# somebody reads or wipes, with "FILE is in use", and touches nothing; a
# pass refuses a file that is being wiped; passes share their source.
# Other holders are util-linux flock(1), which takes the same locks.
set -u
cli=$(realpath "$1")
work=$(mktemp -d)
holders=()
trap 'for p in "${holders[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
cd "$work" || exit 1
passed=0 failed=0
printf 'correct horse\n' > pw

ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAILED: $1"; }

# hold MODE FILE: holds FILE under flock -s or -x until release; returns
# once the lock is taken. The lock stays with flock itself (-o), which waits
# for a sleeping child; both are ended by release and at the end.
hold() {
  rm -f held
  flock -o "$1" "$2" sh -c 'echo $$ > held.part && mv held.part held && exec sleep 600' &
  holders+=($!)
  for _ in $(seq 200); do
    if [ -s held ]; then holders+=("$(cat held)"); return 0; fi
    sleep 0.05
  done
  return 1
}
release() {
  local p
  for p in "${holders[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  holders=()
}

command -v flock >/dev/null || { echo "flock(1) is missing"; exit 1; }

head -c 3000000 /dev/urandom > doomed
cp doomed copy
for mode in -s -x; do
  hold "$mode" doomed || { bad "flock $mode did not take the lock"; continue; }
  "$cli" wipe -q doomed 2>err
  status=$?
  if [ "$status" -eq 1 ] && grep -qx "morvane-cli: doomed is in use" err && cmp -s doomed copy; then ok
  else bad "wipe of a file held with flock $mode (exit $status: $(cat err))"; fi
  release
done

# encrypt --wipe: the pass and the read-back share the source with another
# reader; the wipe is refused and the output is kept.
hold -s doomed || bad "flock -s did not take the lock"
"$cli" encrypt -q -c blowfish --password-file pw --wipe doomed doomed.bf 2>err
status=$?
if [ "$status" -eq 1 ] && grep -q "doomed is in use" err && cmp -s doomed copy && [ -s doomed.bf ]; then ok
else bad "encrypt --wipe of a source another reads (exit $status: $(cat err))"; fi
release

# A file under a wipe's lock is no source.
hold -x doomed || bad "flock -x did not take the lock"
"$cli" encrypt -q -f -c rc4 --password-file pw doomed doomed.rc4 2>err
status=$?
if [ "$status" -eq 1 ] && grep -qx "morvane-cli: doomed is in use" err && [ ! -e doomed.rc4 ]; then ok
else bad "encrypt of a file under an exclusive lock (exit $status: $(cat err))"; fi
release

# Let go, the same wipe goes ahead.
if "$cli" wipe -q doomed 2>err && [ ! -e doomed ]; then ok; else bad "wipe after the lock was let go: $(cat err)"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# The EXAMPLES of the manual page work as written, one after the other in
# one folder: each command exits 0 and the files come back as they were.
# A password the page leaves to the terminal is typed on a pseudo-terminal;
# 'IV TEXT' stands for the IV that the command before printed.
#   man_examples_test.sh MORVANE-CLI PAGE
set -u
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"
page=$(realpath "$2")

# The commands of the EXAMPLES section, one a line, as a shell reads them.
commands() {
  sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$page" | sed -n '/^\.EX/,/^\.EE/{/^\.E[XE]/d;p}' |
    sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\e/\\/g' | sed -e ':a' -e '/\\$/{N;s/\\\n */ /;ba}'
}

examples() {
  printf 'correct horse battery\n' > key.txt
  seq 1 3000 > plan.txt
  mkdir -p docs/notes old-project/drafts
  seq 1 50 > docs/list; head -c 9000 /dev/urandom > docs/notes/data
  echo "dear diary" > diary.txt
  echo draft > old-draft.txt; echo notes > old-notes.txt
  echo a > old-project/a; echo b > old-project/drafts/b
  seq 1 400 | sed 's/^/Dear reader, line /' > letter.txt
  "$cli" encrypt -q -c rc5 -r 12 --password-file key.txt letter.txt letter.bin 2>/dev/null || return 1
  mkdir ../orig && cp -r plan.txt docs ../orig/

  local command count=0 iv=none status
  while IFS= read -r command; do
    count=$((count + 1))
    command=${command//IV TEXT/$iv}
    printf 'morvane-cli() { "%s" "$@"; }\n%s\n' "$cli" "$command" > ../step.sh
    if [[ $command =~ morvane-cli\ (en|de)crypt && $command != *--password-* ]]; then
      # Asked at the terminal: twice to encrypt, once to decrypt.
      local typed='correct horse battery\n'
      [[ $command == *encrypt* ]] && typed+=$typed
      { while IFS= read -r line; do sleep 0.5; printf '%s\n' "$line"; done < <(printf '%b' "$typed"); sleep 1; } |
        script -qec "bash ../step.sh" /dev/null > err 2>&1
      status=${PIPESTATUS[1]}
    else
      bash ../step.sh 2>err </dev/null
      status=$?
    fi
    [ "$status" -eq 0 ] || { echo "  exit $status: $command"; cat err; return 1; }
    iv=$(sed -n 's/^IV: \([A-Za-z0-9]*\).*/\1/p' err | tail -n 1)
    [ -n "$iv" ] || iv=none
  done < <(commands)
  [ "$count" -ge 11 ] || { echo "  only $count commands found"; return 1; }

  # Decrypted files keep the padding zeros of the block ciphers.
  same() { cmp -s "$1" <(head -c "$(stat -c %s "$1")" "$2") || { echo "  $2 is not $1"; return 1; }; }
  same ../orig/plan.txt plan.txt && same ../orig/plan.txt plan-back.txt && same ../orig/docs/list docs/list &&
    same ../orig/docs/notes/data docs/notes/data && same letter.txt letter || return 1
  [ -s docs.tar.rc5 ] && [ -s diary.txt.xor ] && [ ! -e diary.txt ] && [ ! -e old-draft.txt ] &&
    [ ! -e old-notes.txt ] && [ ! -e old-project ]
}
if have_script; then
  check "the manual page's examples, as written" examples
else
  skip "the manual page's examples" "script(1) from util-linux is missing"
fi

finish

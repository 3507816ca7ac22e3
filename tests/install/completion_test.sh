#!/usr/bin/env bash
# The bash completion of morvane-cli offers what each place on the line takes;
# the cipher names come from the program's --help.
#   completion_test.sh COMPLETION MORVANE-CLI
set -u
completion=$1
cli=$(realpath "$2")
framework=/usr/share/bash-completion/bash_completion
[ -r "$framework" ] || { echo "SKIPPED: $framework is missing (Debian package bash-completion)"; exit 77; }
# shellcheck source=/dev/null
. "$framework"
# shellcheck source=data/completion/morvane-cli
. "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch plan.txt plan.bf
mkdir notes
# The built program, under the name that is completed.
mkdir bin
ln -s "$cli" bin/morvane-cli
PATH=$work/bin:$PATH
ciphers=$(morvane-cli --help | sed -n '/^Ciphers/,/^$/s/^  \([a-z0-9]*\) .*/\1/p' | sort)
starting() { grep "^$1" <<<"$ciphers" | xargs; }
[ -n "$ciphers" ] || { echo "FAILED: no ciphers in --help"; exit 1; }

status=0
# expect LINE WANTED: completes the last word of LINE (empty after a blank)
# and compares the sorted offers with WANTED.
expect() {
  local line=$1 want=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  _morvane_cli morvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" != "$want" ]; then
    echo "FAILED: '$line': offered '$got', wanted '$want'"
    status=1
  fi
}

expect 'morvane-cli ' '--help --version -V -h decrypt encrypt identify wipe'
expect 'morvane-cli de' 'decrypt'
expect 'morvane-cli encrypt --cipher ' "$(starting '')"
expect 'morvane-cli encrypt -c r' "$(starting r)"
expect 'morvane-cli decrypt --cipher=b' "$(starting b)"
expect 'morvane-cli decrypt -c a' 'auto'
expect 'morvane-cli encrypt -c a' ''
expect 'morvane-cli decrypt --al' '--all-rounds'
expect 'morvane-cli identify -' '-- --all-rounds --json --password-fd --password-file'
expect 'morvane-cli identify pl' 'plan.bf plan.txt'
expect 'morvane-cli encrypt -c des -m ' 'cbc cfb ecb'
expect 'morvane-cli encrypt -c xor --level ' 'high low medium'
expect 'morvane-cli encrypt --pass' '--password-fd --password-file'
expect 'morvane-cli decrypt --th' '--threads'
expect 'morvane-cli encrypt -c des --rounds ' ''
expect 'morvane-cli encrypt --iv ' ''
expect 'morvane-cli encrypt --password-file pl' 'plan.bf plan.txt'
expect 'morvane-cli encrypt -c blowfish pl' 'plan.bf plan.txt'
expect 'morvane-cli encrypt -c des n' 'notes'
expect 'morvane-cli encrypt -c des -- -' ''
expect 'morvane-cli wipe -' '-- --quiet --recursive --remove-folders -R -q'
expect 'morvane-cli encrypt --rec' '--recursive'
expect 'morvane-cli wipe plan.t' 'plan.txt'
exit $status

#!/usr/bin/env bash
# The house rules that need no test: the format of every C++ file
# (.clang-format), clang-tidy over the product's sources (.clang-tidy), and
# every shell script through shellcheck. Needs a configured build/ for its
# compile_commands.json (scripts/build.sh). Exits 1 on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0

echo "== clang-format"
git ls-files '*.cpp' '*.h' | xargs -P "$jobs" -n 16 clang-format --dry-run -Werror || status=1

echo "== shellcheck"
mapfile -t scripts < <(git ls-files '*.sh' .ci/run data/completion/morvane-cli)
shellcheck -x "${scripts[@]}" || status=1

echo "== clang-tidy"
# The compile commands are GCC's: clang does not know its -fno-tree-reassoc,
# and its -Wconversion also means -Wsign-conversion, which GCC's does not.
commands=$(mktemp -d)
trap 'rm -rf "$commands"' EXIT
sed 's/ -fno-tree-reassoc//' build/compile_commands.json > "$commands/compile_commands.json"
git ls-files '*.cpp' | grep -v '^tests/\|^bench/' |
  xargs -P "$jobs" -n 4 clang-tidy -p "$commands" --quiet \
    --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-sign-conversion 2>/dev/null || status=1
exit "$status"

#!/usr/bin/env bash
# Other users' names in a shared sticky folder (as /tmp): their links are
# not followed on the way to a SOURCE or an OUTPUT, wherever they stand in
# the path, and their files there are not written. Run as root, with
# nobody as the other user.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

# shared/ is sticky and everybody's; victim/ is root's own.
setup_shared() {
  mkdir shared victim
  chmod 1777 shared
  chmod 0700 victim
}

# nobody's folder link shared/work -> victim sends neither OUTPUT nor SOURCE there.
folder_link_of_another_user() {
  setup_shared
  make_source 1000
  run 0 encrypt -q -c des --password-file pw src enc || return 1
  as_nobody ln -s "$PWD/victim" shared/work || return 1
  run 1 decrypt -q -c des --password-file pw enc shared/work/plain || return 1
  grep -qx "morvane-cli: shared/work/plain: File access denied" err && [ -z "$(ls -A victim)" ] || return 1
  printf 'root only\n' > victim/secret
  run 1 encrypt -q -c des --password-file pw shared/work/secret copy || return 1
  grep -qx "morvane-cli: shared/work/secret: File access denied" err && [ ! -e copy ] || return 1
  run 1 wipe shared/work/secret || return 1
  [ -e victim/secret ] || return 1
  # A link of this user's own there is followed.
  ln -s "$PWD/victim" shared/mine
  run 0 decrypt -q -c des --password-file pw enc shared/mine/plain && [ -s victim/plain ]
}

# root replacing nobody's file there would hand nobody the plain text, as
# a file of nobody's with root's bytes in it.
file_of_another_user() {
  setup_shared
  make_source 1000
  run 0 encrypt -q -c des --password-file pw src enc || return 1
  as_nobody sh -c 'umask 022; echo theirs > shared/plain' || return 1
  run 1 decrypt -q -f -c des --password-file pw enc shared/plain || return 1
  grep -qx "morvane-cli: shared/plain: File access denied" err || return 1
  [ "$(cat shared/plain)" = theirs ] && [ "$(stat -c %U shared/plain)" = nobody ]
}

if is_root; then
  check "another user's link in a sticky folder is followed nowhere on the way" folder_link_of_another_user
  check "another user's file in a sticky folder is not replaced" file_of_another_user
else
  skip "other users' names" "becoming nobody needs root"
fi

finish

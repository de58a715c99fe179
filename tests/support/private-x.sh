#!/usr/bin/env bash
# Runs a command with X11 sockets of its own: a private /tmp/.X11-unix and a private network namespace,
# which holds the abstract socket names; and with processes of its own, so that looking for a user's
# processes (the lockers' hacks run as another user) finds only the ones the command started.
#   private-x.sh COMMAND [ARG...]
#
# X servers started at the same time on one machine (by parallel tests, or by anyone else) share those
# names, and a display number one server reported has been seen answered by another: the saver then drew
# into a window on a server the test could not see, and the test waited in vain for it. Inside the
# namespace the only X servers are the ones the command starts.
set -u
if [ "$#" -eq 0 ]; then echo "usage: private-x.sh COMMAND [ARG...]" >&2; exit 2; fi
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(--user --map-root-user)
mkdir -p /tmp/.X11-unix 2>/dev/null
exec unshare "${as_root[@]}" --net --mount --pid --fork --kill-child --mount-proc -- bash -c '
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix ||
    { echo "private-x.sh: cannot give the command X sockets of its own" >&2; exit 1; }
  # Every namespace'\''s first server is display 0, and a server compiles its keymap into a file named
  # after its display there.
  if [ -d /var/lib/xkb ]; then mount -t tmpfs tmpfs /var/lib/xkb || exit 1; fi
  # The command runs as a child, not as the first process of the namespace, which gets no signal it
  # has no handler for (xvfb-run relies on such signals).
  "$@"
  exit $?' private-x "$@"

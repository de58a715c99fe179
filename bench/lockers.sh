#!/usr/bin/env bash
# How quickly Glenmoor answers the real xscreensaver daemon: from `xscreensaver-command -activate` to the
# first frame drawn on the screen, and from `-deactivate` to the hack's exit, over several runs of the
# black-box scenario (as an unprivileged user under Xvfb). Run it on a quiet machine; the goals are 3 s
# and 1 s.
#   bench/lockers.sh GLENMOOR XHELPER [RUNS]
set -u
glenmoor=$1 xhelper=$2 runs=${3:-5}
here=$(dirname "$0")
for _ in $(seq "$runs"); do
  bash "$here/../tests/blackbox/blackbox.sh" xscreensaver "$glenmoor" "$xhelper" 2>/dev/null
done | awk '
  /first drawn frame/ { for (i = 1; i <= NF; i++) if ($i == "ms") { a[++na] = $(i - 1); break } }
  /hack.s exit/ { for (i = 1; i <= NF; i++) if ($i == "ms") { d[++nd] = $(i - 1); break } }
  function median(v, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n ? v[int((n + 1) / 2)] : "?"
  }
  END {
    printf "activate_to_first_frame_ms median=%s max=%s runs=%d\n", median(a, na), na ? a[na] : "?", na
    printf "deactivate_to_exit_ms median=%s max=%s runs=%d\n", median(d, nd), nd ? d[nd] : "?", nd
  }'

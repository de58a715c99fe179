# Sourced by the whole-program benchmarks beside it: the programs of the build folder ($1, default
# build), a private folder, and a virtual X display of their own ($2, default 1920x1080), all gone
# when the benchmark ends. Sets build, glenmoor, xhelper, work and the display's environment.
build=${1:-build}
glenmoor=$build/main/glenmoor
# Builds from before the entry point moved to main/ have it in app/; comparisons run those too.
[ -x "$glenmoor" ] || [ ! -x "$build/app/glenmoor" ] || glenmoor=$build/app/glenmoor
xhelper=$build/tests/blackbox/glenmoor_xhelper
work=$(mktemp -d /tmp/glenmoor-bench-XXXXXX)
trap 'kill -9 $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 5 -screen 0 "${2:-1920x1080}x24" -nolisten tcp 5>"$work/display" 2>/dev/null &
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")" XDG_CONFIG_HOME="$work" XDG_RUNTIME_DIR="$work" GLENMOOR_MESSAGE_BOXES=stderr

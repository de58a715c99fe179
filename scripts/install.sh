#!/usr/bin/env bash
# Builds and installs Glenmoor where the desktop's screen lockers find it, or takes it away again.
#   scripts/install.sh [--prefix DIR]              build, then install below DIR (default /usr/local)
#   scripts/install.sh --uninstall                 remove exactly the files the last install put there
# What goes where: DIR/bin/glenmoor and glenmoor-archive; DIR/libexec/xscreensaver/glenmoor (a link);
# DIR/share/xscreensaver/config/glenmoor.xml; DIR/share/applications/screensavers/glenmoor.desktop;
# DIR/share/applications/glenmoor-settings.desktop; DIR/share/man/man6/glenmoor.6.
# DESTDIR is honoured as cmake --install honours it.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=/usr/local
uninstall=0
while [ $# -gt 0 ]; do
  case $1 in
    --prefix) [ $# -ge 2 ] || { echo "install.sh: --prefix needs a folder" >&2; exit 2; }; prefix=$2; shift 2 ;;
    --prefix=*) prefix=${1#--prefix=}; shift ;;
    --uninstall) uninstall=1; shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "install.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
done
build=${GLENMOOR_BUILD_DIR:-build}
# Root only where the target folder needs it.
sudo=""
target="${DESTDIR:-}$prefix"
probe=$target
while [ ! -e "$probe" ]; do probe=$(dirname "$probe"); done
if [ "$(id -u)" -ne 0 ] && [ ! -w "$probe" ]; then sudo="sudo"; fi
if [ $uninstall = 1 ]; then
  $sudo env DESTDIR="${DESTDIR:-}" cmake -P desktop/Uninstall.cmake "$build/glenmoor-installed.txt"
  exit 0
fi
scripts/install-deps.sh
scripts/build.sh
$sudo env DESTDIR="${DESTDIR:-}" cmake --install "$build" --prefix "$prefix"
# The list of what this install put where, kept apart from cmake's own (which any later install rewrites).
cp "$build/install_manifest.txt" "$build/glenmoor-installed.txt"
echo "Installed below $target. Choose Glenmoor in your screen locker (see README.md, 'Installing')."

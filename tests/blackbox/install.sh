#!/usr/bin/env bash
# The install tree: `cmake --install` into a scratch prefix puts exactly the expected files, each as a
# locker reads it (xscreensaver's settings description in the format of its own hacks' files, desktop
# entries that pass the freedesktop validator, a manual page that formats without warnings and names
# every switch of --help), and uninstall takes away exactly those files again.
#   install.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d /tmp/glenmoor-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL (install): $*"; exit 1; }
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }
expected="bin/glenmoor
bin/glenmoor-archive
libexec/xscreensaver/glenmoor
share/applications/glenmoor-settings.desktop
share/applications/screensavers/glenmoor.desktop
share/man/man6/glenmoor.6
share/xscreensaver/config/glenmoor.xml"
got=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
[ "$got" = "$expected" ] || fail "installed files differ: $(diff <(echo "$expected") <(echo "$got"))"
[ -L "$prefix/libexec/xscreensaver/glenmoor" ] || fail "the xscreensaver hack is no link"
[ "$(readlink -f "$prefix/libexec/xscreensaver/glenmoor")" = "$(readlink -f "$prefix/bin/glenmoor")" ] ||
  fail "the xscreensaver hack link does not lead to bin/glenmoor"
"$prefix/libexec/xscreensaver/glenmoor" --version | grep -q '^glenmoor ' || fail "the hack link does not run"
"$prefix/bin/glenmoor-archive" 2>&1 | grep -q 'pack' || fail "the archive tool does not run"

# xscreensaver's settings description: well-formed, and only elements and attributes that its own hacks'
# files use, with every number's default inside its range.
xml="$prefix/share/xscreensaver/config/glenmoor.xml"
if command -v xmllint >/dev/null; then
  xmllint --noout "$xml" || fail "glenmoor.xml is not well-formed"
fi
reference=/usr/share/xscreensaver/config
/usr/bin/python3 - "$xml" "$reference" <<'PY' || fail "glenmoor.xml does not fit the hacks' format"
import glob, sys, xml.etree.ElementTree as ET
ours, ref = sys.argv[1], sys.argv[2]
known = {}
files = glob.glob(ref + "/*.xml")
for f in files:
    for e in ET.parse(f).iter():
        known.setdefault(e.tag, set()).update(e.attrib)
if not files:  # no reference at hand: the format as its README describes it
    known = {"screensaver": {"name", "_label"}, "command": {"arg"}, "boolean": {"id", "_label", "arg-set", "arg-unset"},
             "number": {"id", "type", "arg", "_label", "_low-label", "_high-label", "low", "high", "default"},
             "select": {"id"}, "option": {"id", "_label", "arg-set"}, "hgroup": set(), "vgroup": set(),
             "_description": set()}
root = ET.parse(ours).getroot()
problems = []
if root.tag != "screensaver" or root.get("name") != "glenmoor":
    problems.append("root is not <screensaver name=\"glenmoor\">")
for e in root.iter():
    if e.tag not in known:
        problems.append("unknown element " + e.tag)
        continue
    for a in e.attrib:
        if a not in known[e.tag]:
            problems.append("unknown attribute %s of %s" % (a, e.tag))
    if e.tag == "boolean" and ("arg-set" in e.attrib) == ("arg-unset" in e.attrib):
        problems.append("boolean %s needs one of arg-set, arg-unset" % e.get("id"))
    if e.tag == "number":
        lo, hi, d = (int(e.get(k)) for k in ("low", "high", "default"))
        if not lo <= d <= hi:
            problems.append("number %s: default %d outside %d..%d" % (e.get("id"), d, lo, hi))
        if "%" not in e.get("arg", ""):
            problems.append("number %s: arg has no %%" % e.get("id"))
    if e.tag == "select" and sum(1 for o in e if "arg-set" not in o.attrib) != 1:
        problems.append("select %s needs exactly one default option" % e.get("id"))
ids = [e.get("id") for e in root.iter() if e.get("id") and e.tag != "option"]
if len(ids) != len(set(ids)):
    problems.append("ids repeat")
desc = root.find("_description")
if desc is None or len(desc.text.strip()) < 40:
    problems.append("no description")
if problems:
    print("\n".join(problems))
sys.exit(1 if problems else 0)
PY

if command -v desktop-file-validate >/dev/null; then
  for f in "$prefix/share/applications/glenmoor-settings.desktop" "$prefix/share/applications/screensavers/glenmoor.desktop"; do
    desktop-file-validate "$f" >"$work/validate" 2>&1 || { cat "$work/validate"; fail "$f does not validate"; }
  done
fi
grep -qx 'Exec=glenmoor -root' "$prefix/share/applications/screensavers/glenmoor.desktop" || fail "the screensaver entry does not start -root"
grep -qx 'Categories=Screensaver;' "$prefix/share/applications/screensavers/glenmoor.desktop" || fail "the screensaver entry is no screensaver"

man="$prefix/share/man/man6/glenmoor.6"
if command -v groff >/dev/null; then
  groff -man -ww -z "$man" 2>"$work/groff" && [ ! -s "$work/groff" ] || { cat "$work/groff"; fail "the manual page has warnings"; }
  text=$(groff -man -Tutf8 -P-c "$man" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
  # Every switch --help lists, and the files and variables a user may meet.
  for s in $("$prefix/bin/glenmoor" --help | grep -o -- '\(^\|  \)[-/][-a-z?/]*' | tr -d ' ' | sort -u) \
           --root --help '/?' registry.reg DISPLAY XSCREENSAVER_WINDOW XDG_CONFIG_HOME; do
    grep -qF -- "$s" <<<"$text" || fail "the manual page does not mention $s"
  done
fi

# Uninstall removes exactly what was installed: nothing of ours is left, and nothing else goes.
touch "$prefix/share/applications/someone-else.desktop"
cmake -P "$(dirname "$0")/../../desktop/Uninstall.cmake" "$build/install_manifest.txt" >"$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log"; fail "uninstall failed"; }
left=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||')
[ "$left" = "share/applications/someone-else.desktop" ] || fail "after uninstall: $left"
# Staged below DESTDIR, as a package build does: the same files there, and uninstall finds them there.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install with DESTDIR failed"; }
got=$(cd "$work/stage/usr" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
[ "$got" = "$expected" ] || fail "files staged below DESTDIR differ: $(diff <(echo "$expected") <(echo "$got"))"
[ "$(readlink "$work/stage/usr/libexec/xscreensaver/glenmoor")" = ../../bin/glenmoor ] || fail "the staged hack link leads elsewhere"
DESTDIR="$work/stage" cmake -P "$(dirname "$0")/../../desktop/Uninstall.cmake" "$build/install_manifest.txt" \
  >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "uninstall with DESTDIR failed"; }
[ -z "$(find "$work/stage" \( -type f -o -type l \))" ] || fail "uninstall left staged files: $(find "$work/stage" -type f)"
echo "ok: install"

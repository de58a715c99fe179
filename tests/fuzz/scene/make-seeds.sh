#!/usr/bin/env bash
# Writes seed corpora for the world-file fuzzers from the world archive itself: the sky box, the
# river paths, the two shader texts, and object maps with the model files they name behind them, in
# the order the loader asks for them (the parts ObjectMapModelsFuzz.cpp reads).
# Usage: make-seeds.sh GLENMOOR_ARCHIVE WORLD_RAR OUTDIR
set -euo pipefail
tool=$1
archive=$2
out=$3
mkdir -p "$out/files" "$out/skybox" "$out/river" "$out/shader" "$out/objectmap"
"$tool" extract "$archive" -o "$out/files" >/dev/null
find "$out/files" -iname 'SkyBox.esb' -exec cp {} "$out/skybox/" \;
find "$out/files" -iname 'Road.erd' -exec cp {} "$out/river/" \;
find "$out/files" -iname '*.vsh' -exec cp {} "$out/shader/" \;
/usr/bin/python3 - "$out" <<'PY'
import os, struct, sys
out = sys.argv[1]
files = {}
for root, _, names in os.walk(f"{out}/files"):
    for n in names:
        rel = os.path.relpath(os.path.join(root, n), f"{out}/files").replace("/", "\\").lower()
        files[rel] = open(os.path.join(root, n), "rb").read()
sep = b"\n--glenmoor-file--\n"
data = files["data\\map.emp"]

def read_string(at):
    end = data.index(b"\0", at)
    return data[at:end].decode("latin-1"), end + 1

count = struct.unpack_from("<I", data, 0)[0]
at, entries = 4, []
for _ in range(count):
    model, at = read_string(at)
    anim, at = read_string(at)
    ref = struct.unpack_from("<i", data, at)[0]
    at += 4
    entries.append((model, anim, ref))
objects = data[at + 4:]

def seed(name, chosen, limit):
    body = struct.pack("<I", len(chosen))
    for model, anim, ref in chosen:
        body += model.encode("latin-1") + b"\0" + anim.encode("latin-1") + b"\0" + struct.pack("<i", ref)
    records = [objects[i:i + 140] for i in range(0, len(objects), 140)][:limit]
    fixed = []
    for r in records:
        model = struct.unpack_from("<i", r, 136)[0] % len(chosen)
        fixed.append(r[:136] + struct.pack("<i", model))
    body += struct.pack("<I", len(fixed)) + b"".join(fixed)
    asked = []
    for model, anim, _ in chosen:
        for n in (model, anim):
            key = ("models\\" + n).lower()
            if key not in asked:
                asked.append(key)
    parts = [body] + [files.get(k, b"") for k in asked]
    open(f"{out}/objectmap/{name}", "wb").write(sep.join(parts))

small = lambda e: len(files.get(("models\\" + e[0]).lower(), b"")) < 10000
animated = [e for e in entries if e[1] != "none" and small(e)]
still = [e for e in entries if e[1] == "none" and small(e)]
seed("animated", animated[:2], 20)
seed("still", still[:2], 20)
seed("mixed", (animated[:1] + still[:1]), 116)
PY
ls -la "$out"/*/ | grep -v '^total'

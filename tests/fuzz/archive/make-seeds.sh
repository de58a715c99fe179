#!/usr/bin/env bash
# Writes seed corpora for the archive fuzzers: small archives packed by glenmoor-archive with every
# method, solid and not, and the same entries' raw streams (behind the 12 header bytes the decoder
# target reads). Usage: make-seeds.sh GLENMOOR_ARCHIVE OUTDIR
set -euo pipefail
tool=$1
out=$2
mkdir -p "$out/walk" "$out/decoder" "$out/in"
cd "$out/in"
printf 'forest river forest river glen moor glen moor\n%.0s' {1..20} > text.txt
head -c 700 /dev/urandom > noise.bin
printf 'a' > one.txt
: > empty.txt
printf '\x00\x01\x02\x03%.0s' {1..100} > ramp.bin
cd - >/dev/null
for m in 0 1 3 5; do
  "$tool" pack "$out/walk/m$m.rar" "$out/in" --method "$m" >/dev/null
  "$tool" pack "$out/walk/s$m.rar" "$out/in" --method "$m" --solid >/dev/null
done
# Raw streams: the packed data of each compressed entry, sizes in front.
python3 - "$out" <<'PY'
import struct, sys, os
out = sys.argv[1]
for name in sorted(os.listdir(f"{out}/walk")):
    data = open(f"{out}/walk/{name}", "rb").read()
    pos, n = 20, 0
    while pos + 32 <= len(data):
        typ, flags, hsize = data[pos + 2], *struct.unpack_from("<HH", data, pos + 3)
        add = struct.unpack_from("<I", data, pos + 7)[0] if flags & 0x8000 else 0
        if typ == 0x74 and data[pos + 25] != 0x30:
            unpacked = struct.unpack_from("<I", data, pos + 11)[0]
            packed = data[pos + hsize: pos + hsize + add]
            open(f"{out}/decoder/{name}.{n}", "wb").write(struct.pack("<III", unpacked, 0, len(packed)) + packed)
            n += 1
        pos += hsize + add
PY

#!/usr/bin/env bash
# Remakes the seeds in corpus/fuzz_ParadoxMemo/ from a table SEEDS.db + SEEDS.mb
# written by the tests' generator (tests/support/ParadoxFixture.h):
#   vxtest::writeParadoxTable(folder, {"SEEDS",
#       {{"NOTE", pxfMemoBLOb, 20}, {"DATA", pxfBLOb, 20}},
#       {{"kurz", QByteArray(300, 'b')}, {QString(9000, 'r'), QByteArray(40, 'c')},
#        {QString(600, 'n'), QByteArray(5000, 'd')}}});
# A seed is one byte with the field's length, the field's bytes of one record,
# then the whole ".mb" file: one seed per memo and BLOb field of each record.
# Run: fuzz/make-ParadoxMemo-seeds.sh <folder holding SEEDS.db and SEEDS.mb>
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)/corpus/fuzz_ParadoxMemo"
rm -rf "$out" && mkdir -p "$out"
/usr/bin/python3 - "$1/SEEDS.db" "$1/SEEDS.mb" "$out" <<'PY'
import struct, sys
db = open(sys.argv[1], 'rb').read()
mb = open(sys.argv[2], 'rb').read()
record_size, header_size = struct.unpack_from('<HH', db, 0)
block_size = db[5] * 1024
field_count = struct.unpack_from('<H', db, 0x21)[0]
fields = [(db[0x78 + 2 * i], db[0x79 + 2 * i]) for i in range(field_count)]
blob_types = {0x0C, 0x0D, 0x0E, 0x0F, 0x10}
seed = 0
for block in range(header_size, len(db), block_size):
    used = struct.unpack_from('<h', db, block + 4)[0]
    for r in range(used // record_size + 1 if used >= 0 else 0):
        offset = block + 6 + r * record_size
        for kind, length in fields:
            if kind in blob_types:
                with open(f'{sys.argv[3]}/seed{seed}', 'wb') as f:
                    f.write(bytes([length]) + db[offset:offset + length] + mb)
                seed += 1
            offset += length
PY

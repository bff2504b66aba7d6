#!/usr/bin/env bash
# Remakes the seeds in corpus/fuzz_ParadoxTable/ from tables written by the
# tests' generator (tests/support/ParadoxFixture.h) into one folder:
#   GOOD   {"NR", pxfLong}, {"TEXT", pxfAlpha, 60}: 200 rows {i, "Zeile i"}
#   TYPES  one field of each fixed-size type (short, long, autoinc, number,
#          currency, BCD 17.2, logical, date, time, timestamp, bytes 8,
#          alpha 20): a full row, an empty row and one of extreme values
#   MEMO   {"NR", pxfLong}, {"NOTE", pxfMemoBLOb, 20}, {"DATA", pxfBLOb, 20}:
#          a short and a long value (only the ".db" is a seed)
#   EMPTY  {"NR", pxfLong}, {"T", pxfAlpha, 10} without rows
#   DOS    {"T", pxfAlpha, 30} in code page 850: 150 rows with umlauts
# A seed is the whole ".db" file.
# Run: fuzz/make-ParadoxTable-seeds.sh <folder holding the tables>
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)/corpus/fuzz_ParadoxTable"
rm -rf "$out" && mkdir -p "$out"
for table in "$1"/*.db; do
  cp "$table" "$out/$(basename "$table" .db | tr '[:upper:]' '[:lower:]')"
done

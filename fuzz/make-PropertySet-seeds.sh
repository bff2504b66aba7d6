#!/usr/bin/env bash
# Remakes the seeds in corpus/fuzz_PropertySet/: the LibreOffice files of the
# property-set tests, the synthetic sets of their generator wrapped with
# `gsf createole`, and some of those streams bare.
# Run: fuzz/make-PropertySet-seeds.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fixtures="$here/../tests/textextract/fixtures/propsets"
out="$here/corpus/fuzz_PropertySet"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$out" && mkdir -p "$out"
cp "$fixtures/properties.doc" "$fixtures/properties.xls" "$out/"
/usr/bin/python3 "$fixtures/make_propset_streams.py" "$work"
for case in summary docsummary unicode utf8 count-past-section string-past-section; do
  gsf createole "$out/$case.ole" "$work/$case"/* > /dev/null
done
cp "$work/docsummary/"*DocumentSummaryInformation "$out/docsummary.stream"
cp "$work/unicode/"*DocumentSummaryInformation "$out/unicode.stream"
cp "$work/summary/"*SummaryInformation "$out/summary.stream"

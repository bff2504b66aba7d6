#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs
# each for a fixed time on a copy of its seed corpus. Fails when a target finds
# a crash, a leak or undefined behaviour; the finding is left in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}

if [ ! -f "$build_dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_FUZZ=ON
fi
cmake --build "$build_dir" --target vx_fuzzers

# Full stacks, so that the suppressions can name the library a leak is in.
export ASAN_OPTIONS="${ASAN_OPTIONS:-fast_unwind_on_malloc=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan-suppressions.txt}"

findings="$build_dir/fuzz/findings"
mkdir -p "$findings"
while read -r target; do
  [ -n "$target" ] || continue
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
  if [ -d "fuzz/corpus/$target" ]; then
    cp -r "fuzz/corpus/$target/." "$corpus/"
  fi
  echo "Fuzzing $target for ${seconds}s"
  "$build_dir/bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" "$corpus"
  rm -rf "$corpus"
  trap - EXIT
done < "$build_dir/fuzz/fuzzers.txt"

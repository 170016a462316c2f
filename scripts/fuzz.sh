#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and libFuzzer (in build-fuzz/) and runs each
# for SECONDS, one after another. New inputs gather in build-fuzz/corpus/NAME; an
# input that breaks a harness is written to build-fuzz/findings/ and stops the run.
#   scripts/fuzz.sh SECONDS [NAME...]      e.g. scripts/fuzz.sh 60 textcodec
# FUZZ_RUNS=N stops each harness after N runs instead (SECONDS still bounds it).
# FUZZ_SANITIZERS=undefined builds without AddressSanitizer (in build-fuzz-undefined/,
# sharing the corpus): several times faster for long runs of the harnesses that
# allocate much; the default is address,undefined.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh SECONDS [NAME...]}
shift
bash "$here/scripts/install-deps.sh" --fuzz

clangxx=$(command -v clang++ || command -v clang++-14 || true)
[ -n "$clangxx" ] || { echo "clang++ not found" >&2; exit 1; }
sanitizers=${FUZZ_SANITIZERS:-address,undefined}
home=${ZETTORA_FUZZ_BUILD_DIR:-$here/build-fuzz}
build=$home
if [ "$sanitizers" != address,undefined ]; then build=$home-${sanitizers//,/-}; fi
corpus=$home/corpus
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$clangxx" \
  -DZETTORA_FUZZ=ON -DZETTORA_FUZZ_SANITIZERS="$sanitizers" "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_all

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  names=($(sed -n 's/^set(ZETTORA_FUZZ_HARNESSES \(.*\))$/\1/p' "$here/tests/fuzz/CMakeLists.txt"))
fi
runs=()
if [ -n "${FUZZ_RUNS:-}" ]; then runs=(-runs="$FUZZ_RUNS"); fi
mkdir -p "$build/findings"
export ASAN_OPTIONS=detect_leaks=0
# The worksheet harness reads the labels of a small collection in the temporary
# directory for every input; memory keeps that fast.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
failed=0
for name in "${names[@]}"; do
  exe="$build/tests/fuzz/fuzz_$name"
  [ -x "$exe" ] || { echo "no harness $name" >&2; exit 1; }
  mkdir -p "$corpus/$name"
  echo "== $name"
  if ! "$exe" -max_total_time="$seconds" "${runs[@]}" -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name-" \
      "$corpus/$name" "$here/tests/fuzz/corpus/$name" 2>"$build/fuzz-$name.log"; then
    echo "$name: FINDING, see $build/fuzz-$name.log and $build/findings/" >&2
    failed=1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$build/fuzz-$name.log" || true
done
exit $failed

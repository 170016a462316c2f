#!/usr/bin/env bash
# Generates a collection (once) and times the tree load next to a plain
# `find -exec cat` over its descriptions, in the same minute.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZETTORA_BUILD_DIR:-$here/build}
tasks=${1:-20000}
root=${BENCH_ROOT:-/tmp/zettora-bench-$tasks}
cmake --build "$build" --target zettora_gencoll bench_loadtree -j"$(nproc)" >/dev/null
[ -d "$root" ] || "$build/bench/zettora_gencoll" "$root" "$tasks"
"$build/bench/bench_loadtree" "$root" 5
for i in 1 2 3; do
  /usr/bin/time -f "find -exec cat: %e s" find "$root" -name Aufgabe.diz -exec cat {} + >/dev/null
done

#!/usr/bin/env bash
# Generates a collection of 20,000 tasks (once, in a folder of its own, since the
# benchmark makes it a repository and changes tasks) and runs bench_changemarks on it.
#   bash bench/run_changemarks_bench.sh [RUNS=5] [TASKS=20000]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZETTORA_BUILD_DIR:-$here/build}
runs=${1:-5}
tasks=${2:-20000}
root=${BENCH_ROOT:-/tmp/zettora-changemarks}-$tasks
cmake --build "$build" --target zettora_gencoll bench_changemarks -j2 >/dev/null
[ -d "$root" ] || "$build/bench/zettora_gencoll" "$root" "$tasks"
"$build/bench/bench_changemarks" "$root" "$runs"

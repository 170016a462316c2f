#!/usr/bin/env bash
# Generates an empty collection and collections of 20,000 and 100,000 tasks (once, with
# both PDFs per task) and runs bench_loadtree on them: `find -type d`, the load alone
# with its peak RSS, and the program's window from process start to the mapped window
# and to the filled tree, alternating, under a virtual display.
#   bash bench/run_load_bench.sh [RUNS=5] [TASKS...=20000 100000]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZETTORA_BUILD_DIR:-$here/build}
runs=${1:-5}
shift || true
if [ $# -gt 0 ]; then sizes=("$@"); else sizes=(20000 100000); fi
base=${BENCH_ROOT:-/tmp/zettora-bench}
cmake --build "$build" --target zettora_gencoll bench_loadtree -j2 >/dev/null
roots=("$base-0")
mkdir -p "$base-0"
for n in "${sizes[@]}"; do
  [ -d "$base-$n" ] || "$build/bench/zettora_gencoll" "$base-$n" "$n"
  roots+=("$base-$n")
done
xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bench/bench_loadtree" --runs "$runs" "${roots[@]}"

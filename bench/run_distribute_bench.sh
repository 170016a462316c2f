#!/usr/bin/env bash
# Generates a collection (once) and times the copy and the archive next to `cp -r` and
# `zip -qr` of the same tree.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZETTORA_BUILD_DIR:-$here/build}
tasks=${1:-20000}
root=${BENCH_ROOT:-/tmp/zettora-bench-dist-$tasks}
work=${BENCH_WORK:-/tmp/zettora-bench-dist-out}
cmake --build "$build" --target zettora_gencoll bench_distribute -j2 >/dev/null
[ -d "$root" ] || "$build/bench/zettora_gencoll" "$root" "$tasks"
"$build/bench/bench_distribute" "$root" "$work" "${ROUNDS:-3}"

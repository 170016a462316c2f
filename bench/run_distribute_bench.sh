#!/usr/bin/env bash
# Generates three collections (once) and times the copy and the archive next to `cp -r`
# and `zip -qr` of the same tree: one with the sample's typeset PDFs in every task (a
# PDF-heavy collection as teachers keep them, 300 MB), one with a 193-byte placeholder PDF
# in every task (100,000 tiny files: the cost per archive entry), and one of small text
# files only (UTF-8 sources, no PDFs), where deflating is the work. Each round prints the
# archive's size beside zip -qr's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZETTORA_BUILD_DIR:-$here/build}
tasks=${1:-20000}
root=${BENCH_ROOT:-/tmp/zettora-bench-dist-$tasks}
work=${BENCH_WORK:-/tmp/zettora-bench-dist-out}
cmake --build "$build" --target zettora_gencoll bench_distribute -j2 >/dev/null
textroot=${BENCH_TEXT_ROOT:-/tmp/zettora-bench-dist-text-$tasks}
pdfroot=${BENCH_PDF_ROOT:-/tmp/zettora-bench-dist-pdf-$tasks}
[ -d "$pdfroot" ] || "$build/bench/zettora_gencoll" "$pdfroot" "$tasks" --pdfs-from="$here/examples"
[ -d "$root" ] || "$build/bench/zettora_gencoll" "$root" "$tasks"
[ -d "$textroot" ] || "$build/bench/zettora_gencoll" "$textroot" "$tasks" --linux --no-pdf
echo "== collection with the sample's typeset PDFs"
"$build/bench/bench_distribute" "$pdfroot" "$work" "${ROUNDS:-3}"
echo "== collection with a placeholder PDF per file (many tiny files)"
"$build/bench/bench_distribute" "$root" "$work" "${ROUNDS:-3}"
echo "== collection of text files only"
"$build/bench/bench_distribute" "$textroot" "$work" "${ROUNDS:-3}" --text-only

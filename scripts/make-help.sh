#!/usr/bin/env bash
# Rebuilds the help page examples/hilfe.pdf from resources/help/hilfe.tex.
#
#   scripts/make-help.sh [OUTPUT_PDF]
#
# pdflatex runs in resources/help (the source finds the tree icons as
# ../icons/*.png) and writes into a scratch directory, so the source tree gets
# no .aux or .log files. The PDF carries the time of the last commit that
# touched the source, so rebuilding an unchanged page gives the same bytes.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
src_dir="$repo/resources/help"
out=${1:-"$repo/examples/hilfe.pdf"}

if ! command -v pdflatex >/dev/null 2>&1; then
  echo "$0: pdflatex not found; install TeX Live (scripts/install-deps.sh)" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct -- resources/help/hilfe.tex 2>/dev/null || true)
  [ -n "$SOURCE_DATE_EPOCH" ] || SOURCE_DATE_EPOCH=$(date +%s)
fi
export SOURCE_DATE_EPOCH
export FORCE_SOURCE_DATE=1

if ! (cd "$src_dir" &&
      pdflatex -interaction=nonstopmode -halt-on-error -output-directory="$scratch" hilfe.tex \
        </dev/null >"$scratch/pdflatex.out" 2>&1); then
  echo "$0: pdflatex failed:" >&2
  grep -A 5 '^!' "$scratch/hilfe.log" >&2 || tail -n 20 "$scratch/pdflatex.out" >&2
  exit 1
fi

cp "$scratch/hilfe.pdf" "$out"
echo "written: $out"

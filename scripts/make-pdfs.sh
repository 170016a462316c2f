#!/usr/bin/env bash
# Builds the missing Aufgabe.pdf / Loesung.pdf of every task in a collection.
#
#   scripts/make-pdfs.sh ROOT
#
# A task is a directory whose name begins with "_" and that holds Aufgabe.diz;
# link tasks (with Aufgabe.dir) are skipped, they show their target's files.
# Dot directories (.git, .book, .web, .ebook) and "_" directories without a
# description are not part of the collection and are not looked into. The
# root's own templates Aufgabe.pdf and Loesung.pdf are built as well when
# they are missing.
#
# Each PDF is made by the same chain the program runs: latex on the root's
# wrapper (UebAufg.tex or UebAufgLoes.tex) with the task directory as working
# directory and the root as output directory, dvips into the root, then gs
# writing the PDF into the task directory. Existing PDFs are left alone, so a
# second run does nothing. The programs' output goes to ROOT/make-pdfs.log.
set -uo pipefail

usage() {
  echo "usage: $0 COLLECTION_ROOT" >&2
  exit 2
}
[ $# -eq 1 ] || usage
[ -d "$1" ] || { echo "$0: not a directory: $1" >&2; exit 2; }

missing_tools=()
for tool in latex dvips gs; do
  command -v "$tool" >/dev/null 2>&1 || missing_tools+=("$tool")
done
if [ ${#missing_tools[@]} -ne 0 ]; then
  echo "$0: required program(s) not found: ${missing_tools[*]}" >&2
  echo "$0: install TeX Live and Ghostscript (scripts/install-deps.sh)" >&2
  exit 1
fi

ROOT=$(cd "$1" && pwd) || exit 2
for wrapper in UebAufg.tex UebAufgLoes.tex; do
  if [ ! -f "$ROOT/$wrapper" ]; then
    echo "$0: $ROOT has no $wrapper; is it a collection root?" >&2
    exit 1
  fi
done

LOG="$ROOT/make-pdfs.log"
log_started=0
built=0
failed=0

# build_pdf DIR WRAPPER PDF: one run of the chain, e.g. UebAufg -> Aufgabe.pdf.
build_pdf() {
  local dir=$1 wrapper=$2 pdf=$3
  if [ $log_started -eq 0 ]; then
    : >"$LOG"
    log_started=1
  fi
  # Scratch files of the previous task must not end up in this task's PDF
  # when latex or dvips fails.
  rm -f "$ROOT/$wrapper.dvi" "$ROOT/$wrapper.ps"
  echo "=== $dir/$pdf" >>"$LOG"
  local latex_rc=0 ok=1
  # As in the program, a document with LaTeX errors still counts as made when
  # latex wrote a DVI file; the script only says so.
  (cd "$dir" && latex -interaction=nonstopmode -include-directory="" \
    -output-directory="$ROOT" "$ROOT/$wrapper.tex") </dev/null >>"$LOG" 2>&1 || latex_rc=$?
  if [ ! -s "$ROOT/$wrapper.dvi" ]; then
    ok=0
  elif ! (cd "$dir" && dvips -P pdf -o "$ROOT/$wrapper.ps" "$ROOT/$wrapper.dvi") \
      </dev/null >>"$LOG" 2>&1; then
    ok=0
  elif ! (cd "$dir" && gs -sPAPERSIZE=a4 -dBATCH -dNOPAUSE -sDEVICE=pdfwrite \
      -sOutputFile="$pdf" -c save pop -f "$ROOT/$wrapper.ps") </dev/null >>"$LOG" 2>&1; then
    ok=0
  fi
  if [ $ok -eq 0 ] || [ ! -s "$dir/$pdf" ]; then
    # A half-written PDF would make the next run skip this task.
    rm -f "$dir/$pdf"
    echo "failed: $dir/$pdf (see $LOG)" >&2
    failed=$((failed + 1))
  elif [ $latex_rc -ne 0 ]; then
    echo "built with LaTeX errors: $dir/$pdf (see $LOG)"
    built=$((built + 1))
  else
    echo "built: $dir/$pdf"
    built=$((built + 1))
  fi
}

build_missing() {
  local dir=$1
  [ -e "$dir/Aufgabe.pdf" ] || build_pdf "$dir" UebAufg Aufgabe.pdf
  [ -e "$dir/Loesung.pdf" ] || build_pdf "$dir" UebAufgLoes Loesung.pdf
}

# walk DIR: tasks below DIR in name order; "*" leaves out dot entries.
walk() {
  local entry name
  for entry in "$1"/*; do
    [ -d "$entry" ] || continue
    name=${entry##*/}
    if [ "${name:0:1}" = "_" ]; then
      [ -f "$entry/Aufgabe.diz" ] || continue
      [ -e "$entry/Aufgabe.dir" ] && continue
      build_missing "$entry"
    fi
    walk "$entry"
  done
}

shopt -s nullglob
build_missing "$ROOT"
walk "$ROOT"

echo "$built PDF(s) built, $failed failed"
[ $failed -eq 0 ]

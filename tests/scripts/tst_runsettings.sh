#!/usr/bin/env bash
# scripts/pc-settings.sh and scripts/run.sh write this PC's section of the settings
# file only when it is missing and never touch a file that has one.
#
#   tst_runsettings.sh SOURCE_DIR
set -uo pipefail
src=${1:?usage: $0 SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
export USERDOMAIN=TESTPC
unset userdomain

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# bytes FILE: the file as hex, for exact comparisons.
bytes() { od -An -tx1 -v "$1" | tr -d ' \n'; }
# same FILE TEXT: the file holds exactly TEXT.
same() { [ "$(bytes "$1")" = "$(printf '%s' "$2" | od -An -tx1 -v | tr -d ' \n')" ]; }
pcs() { bash "$src/scripts/pc-settings.sh" "$@" >/dev/null 2>&1; }

tex=$(command -v latex >/dev/null && echo "$(dirname "$(command -v latex)")/")
gs=$(command -v gs >/dev/null && echo "$(dirname "$(command -v gs)")/")
section=$'[TESTPC]\r\nRoot=/coll\r\nMikTex='"$tex"$'\r\nGhostScript='"$gs"$'\r\nInclude=\r\nnurPDF=0\r\n'

# A missing file gets the section, in Windows-1252 with CR LF.
pcs "$work/new/Zettora.ini" /coll
same "$work/new/Zettora.ini" "$section" || fail "new file: $(cat -A "$work/new/Zettora.ini")"
pcs "$work/umlaut.ini" "/Übungen"
grep -q $'Root=/\xdcbungen\r' "$work/umlaut.ini" || fail "umlaut not in Windows-1252"

# Files that have the section stay byte for byte: the user's include directory,
# the name in another case and with blanks around it, lone CR line ends, UTF-16.
printf '[Other]\r\nRoot=/o\r\n\r\n[TESTPC]\r\nRoot=/mine\r\nInclude=/opt/texmf\r\n' >"$work/own.ini"
printf ' [ testpc ] \nRoot=/lower\n' >"$work/case.ini"
printf '[TESTPC]\rRoot=/cr\r' >"$work/cr.ini"
{ printf '\xff\xfe'; printf '[TestPC]\r\nRoot=/w\r\n' | iconv -f UTF-8 -t UTF-16LE; } >"$work/utf16.ini"
for f in own case cr utf16; do
  before=$(bytes "$work/$f.ini")
  pcs "$work/$f.ini" /coll || fail "$f: script failed"
  [ "$(bytes "$work/$f.ini")" = "$before" ] || fail "$f: file rewritten"
done

# Other PCs' sections are kept and the new one follows one empty line, also when the
# file's last line has no line break.
printf '[Other]\r\nRoot=/o' >"$work/other.ini"
pcs "$work/other.ini" /coll
same "$work/other.ini" $'[Other]\r\nRoot=/o\r\n\r\n'"$section" ||
  fail "appended: $(cat -A "$work/other.ini")"
# A UTF-16 file is extended in UTF-16.
{ printf '\xff\xfe'; printf '[Other]\r\n' | iconv -f UTF-8 -t UTF-16LE; } >"$work/other16.ini"
pcs "$work/other16.ini" /coll
tail -c +3 "$work/other16.ini" | iconv -f UTF-16LE -t UTF-8 >"$work/other16.txt"
same "$work/other16.txt" $'[Other]\r\n\r\n'"$section" || fail "UTF-16 appended"

# Refused, with the file left alone: a line break in the root; a root that
# Windows-1252 cannot hold in a Windows-1252 file.
pcs "$work/nl.ini" $'/a\nb' && fail "line break accepted"
[ -e "$work/nl.ini" ] && fail "line break: file written"
printf '[Other]\r\n' >"$work/ansi.ini"
before=$(bytes "$work/ansi.ini")
pcs "$work/ansi.ini" "/日本" && fail "unrepresentable root accepted"
[ "$(bytes "$work/ansi.ini")" = "$before" ] || fail "unrepresentable root: file changed"
ls "$work"/*.ini.* >/dev/null 2>&1 && fail "temporary file left behind"

# run.sh twice, with the include directory changed in between, keeps the change.
# Building, package checks and the window are stood in for; the settings step and
# the PDF step are the real ones.
mkdir -p "$work/stub" "$work/build" "$work/sample"
touch "$work/build/CMakeCache.txt"
printf '#!/bin/sh\nexit 0\n' >"$work/stub/cmake"
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/stub/dpkg-query"
printf '#!/bin/sh\necho started >>"%s"\n' "$work/started" >"$work/build/zettora"
chmod +x "$work/stub/cmake" "$work/stub/dpkg-query" "$work/build/zettora"
for f in UebAufg.tex UebAufgLoes.tex Aufgabe.pdf Loesung.pdf; do : >"$work/sample/$f"; done
run() {
  PATH="$work/stub:$PATH" DISPLAY=:99 ZETTORA_BUILD_DIR="$work/build" \
    ZETTORA_SAMPLE_DIR="$work/sample" bash "$src/scripts/run.sh" >"$work/run.log" 2>&1 ||
    fail "run.sh failed: $(cat "$work/run.log")"
}
run
grep -q "^Root=$work/sample"$'\r$' "$work/build/Zettora.ini" || fail "run.sh wrote no section"
sed -i 's|^Include=\r$|Include=/opt/texmf\r|' "$work/build/Zettora.ini"
before=$(bytes "$work/build/Zettora.ini")
run
[ "$(bytes "$work/build/Zettora.ini")" = "$before" ] || fail "run.sh rewrote the settings file"
grep -q $'^Include=/opt/texmf\r$' "$work/build/Zettora.ini" || fail "include directory lost"
[ "$(wc -l <"$work/started")" -eq 2 ] || fail "program not started twice"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "PASS"

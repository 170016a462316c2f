#!/usr/bin/env bash
# cmake --install into a temporary prefix gives the program, the help page where the
# installed program looks for it, the icon in the hicolor sizes and a desktop entry
# that desktop-file-validate accepts and that starts the installed program.
#
#   tst_install.sh BUILD_DIR DATA_FROM_PROGRAM
set -uo pipefail
build=${1:?usage: $0 BUILD_DIR DATA_FROM_PROGRAM}
data_from_program=${2:?usage: $0 BUILD_DIR DATA_FROM_PROGRAM}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A prefix with a blank, as a teacher's home directory may have.
prefix="$work/mein prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install failed"
fi

[ -x "$prefix/bin/zettora" ] || fail "no program in bin"
[ -e "$prefix/bin/Zettora.ini" ] && fail "a settings file was installed; the program writes its own"
help="$prefix/bin/$data_from_program/hilfe.pdf"
[ -s "$help" ] || fail "no help page where the program looks: $help"
head -c 5 "$help" | grep -q '%PDF-' || fail "help page is no PDF"
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/zettora.png"
  if [ ! -f "$icon" ]; then
    fail "no ${size}px icon"
  else
    # PNG: signature, IHDR length and type, then width and height as 32-bit numbers.
    header=$(head -c 24 "$icon" | od -An -tx1 -v | tr -d ' \n')
    expected=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")
    [ "$header" = "$expected" ] || fail "${size}px icon is no PNG of that size"
  fi
done

entry="$prefix/share/applications/zettora.desktop"
if [ ! -f "$entry" ]; then
  fail "no desktop entry"
else
  if ! desktop-file-validate "$entry" >"$work/validate.log" 2>&1; then
    cat "$work/validate.log" >&2
    fail "desktop-file-validate rejects the entry"
  fi
  grep -qx 'Exec="'"$prefix"'/bin/zettora"' "$entry" || fail "Exec does not name the installed program: $(grep Exec "$entry")"
  grep -qx 'Categories=Education;.*' "$entry" || fail "not in Education"
  grep -qx 'Icon=zettora' "$entry" || fail "icon name"
  grep -q '^Comment=.*Übungsaufgaben' "$entry" || fail "no German comment"
fi

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "PASS"

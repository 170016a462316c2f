#!/usr/bin/env bash
# Syntax-checks every source with a Windows branch with the mingw-w64 cross compiler,
# against this machine's Qt headers: the branches are never built here otherwise.
# Usage: tst_windowsbranches.sh SOURCE_DIR QT_INCLUDE_DIRS (colon-separated)
# Exits 77 (skipped) when the cross compiler is not installed.
set -uo pipefail
src=$1
qt_dirs=$2

compiler=""
for c in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
  if command -v "$c" >/dev/null; then compiler=$c; break; fi
done
if [ -z "$compiler" ]; then
  echo "no mingw-w64 cross compiler (scripts/install-deps.sh installs it)"
  exit 77
fi

flags=(-fsyntax-only -std=c++20 -w -DQ_OS_WIN= -I"$src")
IFS=: read -ra dirs <<<"$qt_dirs"
for d in "${dirs[@]}"; do flags+=(-I"$d"); done
# After the compiler's own headers, so that only what mingw lacks (libzip) comes from
# the host.
flags+=(-idirafter /usr/include)

cd "$src" || exit 1
mapfile -t files < <(grep -rlE --include='*.cpp' --include='*.h' 'Q_OS_WIN|_WIN32' \
  util collection typeset settings publish distribute ui app tests/support | sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "no file with a Windows branch found below $src"
  exit 1
fi

failed=0
for f in "${files[@]}"; do
  if ! out=$("$compiler" "${flags[@]}" -x c++ "$f" 2>&1); then
    echo "FAIL $f"
    echo "$out" | grep -E 'error' | head -20
    failed=1
  fi
done
echo "${#files[@]} files with a Windows branch checked"
exit $failed

#!/usr/bin/env bash
# Installs the Debian packages Zettora needs to build, run and test.
# Idempotent: packages already present are skipped without touching apt.
# --fuzz adds clang and its libFuzzer and sanitizer runtimes (scripts/fuzz.sh).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-pdf-dev qt6-translations-l10n libgl-dev
  libzip-dev libdeflate-dev
  texlive-latex-base texlive-latex-recommended texlive-plain-generic texlive-binaries
  texlive-lang-german lmodern
  ghostscript
  xvfb xauth xdotool imagemagick poppler-utils openbox
  xdg-utils fonts-dejavu-core
  desktop-file-utils
  zip unzip
  g++-mingw-w64-x86-64-posix  # syntax check of the Windows branches (tst_windowsbranches)
  python3
  git
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

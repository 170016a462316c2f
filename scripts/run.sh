#!/usr/bin/env bash
# Builds Zettora and starts its window on a working copy of the bundled sample collection.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZETTORA_BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh" --target zettora

# The tracked sample stays untouched: the program works on a copy.
sample=${ZETTORA_SAMPLE_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/zettora/Beispielsammlung}
if [ ! -d "$sample" ]; then
  mkdir -p "$(dirname "$sample")"
  cp -a "$here/examples" "$sample"
fi

# This PC's section of the settings file next to the program, written only when the
# file has none: what the user changed there (root, include directory) stays.
bash "$here/scripts/pc-settings.sh" "$build/Zettora.ini" "$sample"

bash "$here/scripts/make-pdfs.sh" "$sample"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Kein Bildschirm gefunden (DISPLAY ist leer); ohne Bildschirm so starten: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
exec "$build/zettora" "$@"

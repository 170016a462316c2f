#!/usr/bin/env bash
# Writes this PC's section into a settings file, only when the file has none.
#
#   scripts/pc-settings.sh SETTINGS_FILE COLLECTION_ROOT
#
# The new section names COLLECTION_ROOT as the collection and the directories of
# latex and gs as found along PATH, with an empty include directory. A file that
# already has a section for this PC (names compared without regard to case, as the
# program compares them) is left exactly as it is, so what the user set there stays.
# A file with only other PCs' sections keeps them and gets one empty line and this
# PC's section appended. The program reads the file as Windows-1252, or as UTF-16
# when it begins with the UTF-16 byte-order mark; this script writes it the same way.
# The PC name is USERDOMAIN (or userdomain) when set, else the host name.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 SETTINGS_FILE COLLECTION_ROOT" >&2
  exit 2
fi
ini=$1
root=$2
pc=${USERDOMAIN:-${userdomain:-$(hostname)}}

case "$root$pc" in
  *$'\n'* | *$'\r'*)
    echo "$0: a line break cannot stand in the settings file: $root" >&2
    exit 1 ;;
esac

utf16=0
text=""
if [ -e "$ini" ]; then
  if [ "$(head -c 2 "$ini" | od -An -tx1 | tr -d ' \n')" = "fffe" ]; then
    utf16=1
    text=$(tail -c +3 "$ini" | iconv -f UTF-16LE -t UTF-8)
  else
    text=$(iconv -f WINDOWS-1252 -t UTF-8 <"$ini")
  fi
fi

# True when the text has a section line "[name]" for this PC; CR LF, CR and LF all
# end a line, blanks around the line and the name do not count.
has_section() {
  printf '%s\n' "$text" | tr '\r' '\n' | PC="$pc" awk '
    { line = $0; gsub(/^[ \t]+|[ \t]+$/, "", line) }
    substr(line, 1, 1) == "[" {
      name = substr(line, 2)
      close_at = index(name, "]")
      if (close_at) name = substr(name, 1, close_at - 1)
      gsub(/^[ \t]+|[ \t]+$/, "", name)
      if (tolower(name) == tolower(ENVIRON["PC"])) { found = 1; exit }
    }
    END { exit !found }'
}

if has_section; then
  echo "$ini: section [$pc] present, left as it is"
  exit 0
fi

tex_dir=""
gs_dir=""
if p=$(command -v latex); then tex_dir=$(dirname "$p")/; fi
if p=$(command -v gs); then gs_dir=$(dirname "$p")/; fi

section=""
if [ -s "$ini" ]; then
  # One empty line between the file's last line and the new section.
  case "$(tail -c $((utf16 + 1)) "$ini" | od -An -tx1 | tr -d ' \n')" in
    0a | 0d | 0a00 | 0d00) section=$'\r\n' ;;
    *) section=$'\r\n\r\n' ;;
  esac
fi
section+="[$pc]"$'\r\n'"Root=$root"$'\r\n'"MikTex=$tex_dir"$'\r\n'
section+="GhostScript=$gs_dir"$'\r\n'"Include="$'\r\n'"nurPDF=0"$'\r\n'

# Written beside the file and renamed over it, so a failure never leaves half a file.
mkdir -p "$(dirname "$ini")"
tmp=$(mktemp "$ini.XXXXXX")
trap 'rm -f "$tmp"' EXIT
if [ -e "$ini" ]; then
  cat "$ini" >"$tmp"
  chmod --reference="$ini" "$tmp"
else
  chmod 644 "$tmp"
fi
if [ $utf16 -eq 1 ]; then
  printf '%s' "$section" | iconv -f UTF-8 -t UTF-16LE >>"$tmp"
elif printf '%s' "$section" | iconv -f UTF-8 -t WINDOWS-1252 >/dev/null 2>&1; then
  printf '%s' "$section" | iconv -f UTF-8 -t WINDOWS-1252 >>"$tmp"
elif [ ! -e "$ini" ]; then
  # Names that Windows-1252 cannot hold: a new file in UTF-16 keeps them.
  printf '\xff\xfe' >"$tmp"
  printf '%s' "$section" | iconv -f UTF-8 -t UTF-16LE >>"$tmp"
else
  echo "$0: $ini is in Windows-1252, which cannot hold $root; left as it is" >&2
  exit 1
fi
mv -f "$tmp" "$ini"
trap - EXIT
echo "$ini: section [$pc] written"

#!/usr/bin/env bash
# Renews the README's screenshots: installs the program into a scratch prefix, runs it
# on a copy of the sample collection on a virtual display and drives it as a user
# would (search field, keyboard in the tree, mouse on the tool row).
#
#   scripts/screenshots.sh [OUT_DIR]        (default: docs/bilder)
#
# Writes OUT_DIR/fenster.png (a task's PDF in view), OUT_DIR/editor.png (a source in
# the editor, mode "intern"), OUT_DIR/dialog.png (the dialog of "Neuer Eintrag",
# or, in a build without it, the question before discarding an edit), fehler.png (the
# LaTeX error of a task whose \begin{itemize} at line 12 is not closed) and
# fehler-stelle.png (the editor at that line after "Zur Stelle"), and the whole
# screen at 1024×768 and at a scale factor of 2 on 2048×1536 (OUT_DIR/bildschirm-1024.png,
# bildschirm-skala2.png), and at both the whole screen with the full-text search and with
# the worksheet (suche-*.png, arbeitsblatt-*.png).
# On the small screen the editor and the error are taken as well (*-1024.png).
# A window manager (openbox) frames the windows as on a desktop.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$here/docs/bilder}")
build=${ZETTORA_BUILD_DIR:-$here/build}
# Virtual screens; at its first start the window makes itself as tall as the screen and square.
if [ -z "${ZETTORA_SHOTS_INNER:-}" ]; then
  bash "$here/scripts/build.sh" --target zettora
  export ZETTORA_SHOTS_INNER=full
  xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$out"
  ZETTORA_SHOTS_INNER=scale2 QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 2048x1536x24" bash "$0" "$out"
  export ZETTORA_SHOTS_INNER=small
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$out"
fi

. "$here/scripts/shots-common.sh"

# The installed program, its settings beside it, a copy of the sample with its PDFs.
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
sample="$scratch/Beispielsammlung"
cp -a "$here/examples" "$sample"
# A task whose source a teacher has just broken: made while it was right, then
# \begin{itemize} at line 12 left open. The sample's files are Windows-1252 with CR LF.
broken="$sample/Analysis/Integralrechnung/_002"
mkdir -p "$broken"
cp2() { sed 's/$/\r/' | iconv -f UTF-8 -t WINDOWS-1252 >"$1"; }
echo "Zwei Graphen: eingeschlossene Fläche" | cp2 "$broken/Aufgabe.diz"
printf '%s\n' 'Die Fläche liegt zwischen $y = 2x + 3$ und $y = x^2$.' | cp2 "$broken/Loesung.tex"
broken_source() {
  cat <<'TEX'
% Fläche zwischen zwei Graphen, ohne Abbildung
\underline{\textbf{Zwei Graphen: eingeschlossene Fläche}}\\
Gegeben sind die Funktionen $f$ und $g$ mit
\[ f(x) = x^2 \quad \text{und} \quad g(x) = 2x + 3. \]
Die Graphen schneiden sich in zwei Punkten.
\begin{enumerate}
\item Berechnen Sie die Schnittstellen von $f$ und $g$.
\item Skizzieren Sie beide Graphen im Bereich $-2 \le x \le 4$.
\end{enumerate}
% Hinweis für die Klasse: die Stammfunktion von $x^2$ ist $\frac{1}{3}x^3$.
Bearbeiten Sie außerdem:
\begin{itemize}
\item Bestimmen Sie den Inhalt der eingeschlossenen Fläche.
TEX
}
{ broken_source; echo '\end{itemize}'; } | cp2 "$broken/Aufgabe.tex"
bash "$here/scripts/make-pdfs.sh" "$sample" >/dev/null
broken_source | cp2 "$broken/Aufgabe.tex"
export USERDOMAIN=ZETTORA-BILDER
bash "$here/scripts/pc-settings.sh" "$prefix/bin/Zettora.ini" "$sample" >/dev/null
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8 LANG=de_DE.UTF-8
# A first start: no remembered place.
export XDG_CONFIG_HOME="$scratch/config"

openbox >/dev/null 2>&1 &
wm=$!
sleep 1
"$prefix/bin/zettora" >"$scratch/zettora.log" 2>&1 &
pid=$!

# wait_for DESCRIPTION COMMAND...: polls COMMAND for up to 20 seconds.
main_window() { xdotool search --onlyvisible --pid "$pid" --name '^Zettora$' 2>/dev/null | head -n 1; }
has_main_window() { [ -n "$(main_window)" ]; }
wait_for "the main window" has_main_window
win=$(main_window)
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 1 # the window manager frames and places it
eval "$(xdotool getwindowgeometry --shell "$win")" # WIDTH, HEIGHT of the inside
# xdotool counts the frame twice in the position under a window manager; xwininfo does not.
X=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left X: *//p')
Y=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left Y: *//p')
# The frame: left, right, top, bottom.
read -r fl fr ft fb < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')

# The window's area of the screen with its title bar, dialogs on top included.
grab() {
  import -window root -crop "$((WIDTH + ${fl:-0} + ${fr:-0}))x$((HEIGHT + ${ft:-0} + ${fb:-0}))+$((X - ${fl:-0}))+$((Y - ${ft:-0}))" +repage "$1"
}
# Waits until two grabs in a row are equal: pages render and widgets repaint late.
settle() {
  local last="" now
  for _ in $(seq 1 50); do
    sleep 0.3
    grab "$scratch/settle.png"
    now=$(convert "$scratch/settle.png" rgba:- | md5sum)
    [ "$now" = "$last" ] && return 0
    last=$now
  done
  die "the window did not come to rest"
}
# Points in the window's inside, in the program's own pixels (the screen's at a scale
# factor of 2). The tree column is 306 pixels wide at a first start; the edit-mode group
# opens the tool row right of it, below the menu bar.
sf=${QT_SCALE_FACTOR:-1}
click() { xdotool mousemove --window "$win" "$(($1 * sf))" "$(($2 * sf))" click 1; }
click_intern() { click 388 51; }
# An empty spot of the tree: focus without touching a node.
click_tree() { click 150 $((HEIGHT / sf - 80)); }
# Typed letters in the tree jump to the first shown node whose label begins with them.
pick() {
  click_tree
  sleep 0.5 # letters typed within the toolkit's input interval would add up to one search
  keys "$1"
  settle
}

# A message box is titled like the main window; the notice while latex runs is not.
has_new_message() {
  [ -n "$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --pid "$pid" --name '^Zettora$' 2>/dev/null | sort))" ]
}

# The selected task's problem source in the editor, editing mode "intern".
shoot_editor() {
  xdotool key Right Down # open the task, its first source
  settle
  click_intern
  settle
  grab "$out/editor$1.png"
}
# The broken task rebuilt (F9): the LaTeX error in front of the window, then "Zur
# Stelle" (the button after the default "OK") with the cursor on the error's line.
shoot_error() {
  pick "Zwei"
  before=$(windows)
  xdotool key F9
  wait_for "the LaTeX error message" has_new_message
  settle
  grab "$out/fehler$1.png"
  xdotool key Tab space
  settle
  grab "$out/fehler-stelle$1.png"
}

# The full-text search with the hits of a word, and the worksheet, each over the
# window; the whole screen shows that both fit. Esc closes each again.
shoot_panels() {
  xdotool key ctrl+shift+f
  sleep 1
  keys "Fläche"
  xdotool key Return
  sleep 2
  import -window root "$out/suche$1.png"
  xdotool key Escape
  sleep 0.5
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key ctrl+shift+a
  sleep 1
  import -window root "$out/arbeitsblatt$1.png"
  xdotool key Escape
  sleep 0.5
}

mkdir -p "$out"
xdotool mousemove --window "$win" $((WIDTH / 2)) $((HEIGHT / 2))
settle

if [ "$ZETTORA_SHOTS_INNER" = scale2 ]; then
  click 180 33
  keys "Parabel"
  xdotool key Return
  settle
  pick "Fl"
  import -window root "$out/bildschirm-skala2.png"
  shoot_panels -skala2
  echo "written: $out/bildschirm-skala2.png $out/suche-skala2.png $out/arbeitsblatt-skala2.png"
  exit 0
fi
if [ "$ZETTORA_SHOTS_INNER" = small ]; then
  click 180 33
  keys "Parabel"
  xdotool key Return
  settle
  pick "Fl" # a task with its PDF, in the small screen's window
  import -window root "$out/bildschirm-1024.png"
  shoot_editor -1024
  shoot_error -1024
  xdotool key Escape
  shoot_panels -1024
  echo "written: $out/bildschirm-1024.png $out/editor-1024.png $out/fehler-1024.png $out/fehler-stelle-1024.png $out/suche-1024.png $out/arbeitsblatt-1024.png"
  exit 0
fi
# 1. A task with its PDF: the search opens the paths to every "Parabel" task. The
# search field is clicked first: it takes no keys while the tree is still loading.
click 180 33
keys "Parabel"
xdotool key Return
settle
pick "Fl" # Fläche unter einer Parabel: its solution, with the picture
grab "$out/fenster.png"

# 2. Its problem source in the editor, editing mode "intern".
shoot_editor ""

# 3. A dialog: "Neuer Eintrag" on a topic. A dialog is a window of the program that
# was not there before the click (a worksheet window may already be open).
pick "Int" # Integralrechnung
before=$(windows)
xdotool key ctrl+n # "Neuer Eintrag"
for _ in $(seq 1 25); do
  has_new_window && break
  sleep 0.2
done
if ! has_new_window; then
  # A build without that dialog: an edited source and "Struktur neu einlesen" ask
  # before the edit is dropped.
  pick "Aufg"
  click_intern
  settle
  keys "%"
  before=$(windows)
  xdotool key F5 # "Struktur neu einlesen"
  wait_for "a dialog" has_new_window
fi
settle
grab "$out/dialog.png"
xdotool key Escape
settle

# 4. A LaTeX error in a source, and where "Zur Stelle" leads.
shoot_error ""
xdotool key Escape

echo "written: $out/fenster.png $out/editor.png $out/dialog.png $out/fehler.png $out/fehler-stelle.png"

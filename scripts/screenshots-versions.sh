#!/usr/bin/env bash
# Renews the README's pictures of sharing a collection: two teachers, Anna and Bert,
# each with the installed program on a virtual 1024×768 screen with a window manager,
# driven by keys as a new user would, on one "server" (a bare git repository).
#
#   scripts/screenshots-versions.sh [OUT_DIR]        (default: docs/bilder)
#
# Anna sets up versions on a copy of the sample, connects the server, changes a task,
# saves a version, looks at its history and restores the old version. Bert fetches the
# collection from the server into a new folder (it opens at once), syncs and sees
# Anna's change; both change the same task, and Bert's sync lists it as a conflict.
# Writes OUT_DIR/versionen-*.png. git knows neither teacher: each is asked once.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$here/docs/bilder}")
build=${ZETTORA_BUILD_DIR:-$here/build}
if [ -z "${ZETTORA_SHOTS_INNER:-}" ]; then
  bash "$here/scripts/build.sh" --target zettora
  export ZETTORA_SHOTS_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$out"
fi

. "$here/scripts/shots-common.sh"

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
# The sample as a teacher has it, with its PDFs; the source tree's own git files stay out.
anna="$scratch/Anna/Sammlung"
mkdir -p "$(dirname "$anna")"
cp -a "$here/examples" "$anna"
rm -f "$anna/.gitignore" "$anna/.gitattributes"
bash "$here/scripts/make-pdfs.sh" "$anna" >/dev/null
rm -f "$anna/make-pdfs.log"
server="$scratch/Fachschaft/sammlung.git"
git init -q --bare -b main "$server"
bert="$scratch/Bert/Sammlung"
mkdir -p "$scratch/Bert/Start"
for who in ANNA BERT; do
  root=$anna
  [ $who = BERT ] && root="$scratch/Bert/Start"
  USERDOMAIN=$who bash "$here/scripts/pc-settings.sh" "$prefix/bin/Zettora.ini" "$root" >/dev/null
done
# No name in git's own settings: the program asks for it.
export HOME="$scratch/home" GIT_CONFIG_NOSYSTEM=1
mkdir -p "$HOME"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8 LANG=de_DE.UTF-8

openbox >/dev/null 2>&1 &
wm=$!
sleep 1

main_window() { xdotool search --onlyvisible --pid "$pid" --name '^Zettora' 2>/dev/null | head -n 1; }
has_main_window() { [ -n "$(main_window)" ]; }
new_window() { comm -13 <(echo "$before") <(windows) | tail -n 1; }
# Waits until two screens in a row are equal: pages render and widgets repaint late.
settle() {
  local last="" now
  for _ in $(seq 1 50); do
    sleep 0.3
    now=$(import -window root rgba:- | md5sum)
    [ "$now" = "$last" ] && return 0
    last=$now
  done
  die "the screen did not come to rest"
}
shot() {
  settle
  import -window root "$out/$1.png"
  echo "$out/$1.png"
}
key() { xdotool key --delay 120 "$@"; }
# Runs a key sequence that opens a window and waits for it.
opens() {
  before=$(windows)
  key "$@"
  wait_for "a window after $*" has_new_window
  settle
}
# The menu "Versionen" (Alt+V), then the entry DOWN steps below the first shown one.
versions_entry() {
  local down=$1
  shift
  key alt+v
  sleep 0.5
  for _ in $(seq 1 "$down"); do key Down; done
}
start() {
  XDG_CONFIG_HOME="$scratch/config-$1" USERDOMAIN=$1 "$prefix/bin/zettora" >"$scratch/zettora.log" 2>&1 &
  pid=$!
  wait_for "the main window" has_main_window
  win=$(main_window)
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  settle
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}
mkdir -p "$out"
# A window of the program by its title, and a click at a point of its inside.
window_named() { xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1; }
click_in() {
  local w
  w=$(window_named "$1")
  [ -n "$w" ] || die "no window named $1"
  xdotool mousemove --window "$w" "$2" "$3" click 1
  sleep 0.5
}
# Points in the main window, which fills the small screen: an empty spot of the tree,
# the editing mode "intern".
click_tree() { xdotool mousemove 150 600 click 1; sleep 0.5; }
click_intern() { xdotool mousemove 390 71 click 1; sleep 0.5; }
# A message or question of the main window: answered with its default button.
answer() {
  wait_for "a message" has_new_window
  settle
  key Return
  sleep 0.5
}
# git as a colleague's program would leave it: a change saved and published.
colleague() {
  (cd "$anna" && git commit -qam "$1" && git push -q origin HEAD)
}

# --- Anna: versions for her collection, a server, a change, its history ---------------
start ANNA
before=$(windows)
versions_entry 0 # "Versionsverwaltung einrichten…": git knows no name yet
key Return
wait_for "the question for name and e-mail" has_new_window
keys "Anna Alt"
key Tab
keys "anna@schule.example"
settle
before=$(windows)
key Return
answer # set up, the first version saved
before=$(windows)
versions_entry 0 # "Mit Server verbinden…"
key Return
wait_for "the question for the server" has_new_window
keys "$server"
before=$(windows)
key Return
answer

# A task changed and saved in the editor: Stochastik / Würfeln mit zwei Würfeln.
click_tree
keys "Stoch"
key Right Down Down Right Down
settle
click_intern
key ctrl+End Return
keys "% Neu: dazu ein Baumdiagramm zeichnen."
key ctrl+s
xdotool mousemove 140 145 # the task: its tooltip says what changed
sleep 2
shot versionen-markierungen

before=$(windows)
versions_entry 2 # "Version sichern…"
key Return
wait_for "the dialog of the version" has_new_window
keys "Baumdiagramm ergänzt"
settle
key Return
sleep 2

xdotool mousemove 140 145 click 1
before=$(windows)
versions_entry 3 # "Verlauf"
key Return
wait_for "the history" has_new_window
click_in '^Verlauf' 72 617 # "PDF dieser Fassung"
xdotool mousemove 1000 700
shot versionen-verlauf
click_in '^Verlauf' 249 51 # the first version
before=$(windows)
click_in '^Verlauf' 789 617 # "Diese Fassung wiederherstellen"
wait_for "the question before restoring" has_new_window
settle
key shift+Tab space # "Ja"
sleep 2
shot versionen-wiederhergestellt
key alt+F4
sleep 0.5
before=$(windows)
versions_entry 4 # "Abgleichen"
key Return
answer
stop

# --- Bert: the collection from the server, opened at once -----------------------------
mkdir -p "$bert"
start BERT
before=$(windows)
versions_entry 1 # "Sammlung vom Server holen…"
key Return
wait_for "the question for the server" has_new_window
keys "$server"
before=$(windows)
key Return
wait_for "the folder dialog" has_new_window
settle
keys "$bert"
before=$(windows)
key Return
wait_for "the message after the clone" has_new_window
shot versionen-geholt
key Return
sleep 0.5

# Anna changes one task and adds another; Bert syncs, and git knows no name for him.
sed -i 's/sind \$2\\,\\%\$ der/sind $3\\,\\%$ der/' "$anna/Stochastik/_002/Aufgabe.tex"
mkdir -p "$anna/Stochastik/_003"
printf 'Urne mit drei Kugeln\r\n' >"$anna/Stochastik/_003/Aufgabe.diz"
printf '\\underline{\\textbf{Urne mit drei Kugeln}}\\\\\r\nEine Urne enth\xe4lt drei Kugeln.\r\n' \
  >"$anna/Stochastik/_003/Aufgabe.tex"
(cd "$anna" && git add -A)
colleague "Schnelltest: 3 % erkrankt; neue Aufgabe Urne"
click_tree
keys "Stoch"
key Right
before=$(windows)
versions_entry 4 # "Abgleichen"
key Return
wait_for "the question for name and e-mail" has_new_window
keys "Bert Berg"
key Tab
keys "bert@schule.example"
settle
before=$(windows)
key Return
wait_for "the end of the sync" has_new_window
shot versionen-abgeglichen
key Return
sleep 0.5

# Both change the same line of one task.
sed -i 's/Zwei faire W/Drei faire W/' "$anna/Stochastik/_001/Aufgabe.tex"
colleague "Würfeln: drei Würfel"
xdotool mousemove 140 161 click 1 # Würfeln mit zwei Würfeln, below the new task
key Right Down
settle
click_intern
key ctrl+Home Down Down Home shift+ctrl+Right
keys "Vier "
key ctrl+s
sleep 1
xdotool mousemove 140 161 click 1 # the task again: its PDF in view, the editor let go
sleep 1
before=$(windows)
versions_entry 4 # "Abgleichen"
key Return
wait_for "the conflicts" has_new_window
xdotool mousemove 1000 700
shot versionen-konflikt
stop

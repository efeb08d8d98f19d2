#!/usr/bin/env bash
# Renders every page of the graphical installer, and the path page's dialogs,
# into docs/screenshots/*.png: the built installer (build/dist, or $DIST) runs
# on a private Xvfb and is walked with the keyboard as a user would, through
# an installation into a scratch directory. GDK_SCALE (default 1) sets the
# desktop's scale; at 2 the pictures are 1280 x 960.
#
#   bash scripts/screenshots.sh [output directory]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dist=${DIST:-$root/build/dist}
out=${1:-$root/docs/screenshots}
scale=${GDK_SCALE:-1}
installer=$dist/Tarvenix-6.18.1-installer
[[ -x $installer ]] || { echo "no installer at $installer: build first" >&2; exit 1; }
mkdir -p "$out"

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display nobody else uses, and a session bus of its own.
Xvfb -displayfd 1 -screen 0 1600x1200x24 -nolisten tcp >"$scratch/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
DISPLAY=:$(head -1 "$scratch/display")
export DISPLAY
dbus-daemon --session --nofork --print-address=1 >"$scratch/bus" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $scratch/bus ]] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$scratch/bus")
export DBUS_SESSION_BUS_ADDRESS GDK_SCALE=$scale GDK_BACKEND=x11
unset WAYLAND_DISPLAY

home=$scratch/home
mkdir -p "$home" "$scratch/tmp" "$scratch/full"
echo mine >"$scratch/full/notes.txt"
echo x >"$scratch/a file"
HOME=$home TMPDIR=$scratch/tmp JAVA_TOOL_OPTIONS=-Duser.home=$home "$installer" \
  >"$scratch/installer.out" 2>&1 &
pids+=($!)

# The first visible window whose title matches, by its id.
window() {
  local id
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window '$1'" >&2
  return 1
}
gone() {
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
}
# Until the accessible tree shows an object with this role and name.
accessible() {
  for _ in $(seq 600); do
    /usr/bin/python3 "$root/tests/atspi_tree.py" | grep -qxF "$1" && return 0
    sleep 0.2
  done
  echo "no '$1'" >&2
  return 1
}
keys() {
  local w=$1
  shift
  xdotool windowfocus --sync "$w"
  for k in "$@"; do xdotool key --clearmodifiers "$k"; done
}
shot() {
  sleep 0.3 # the last frame drawn
  import -display "$DISPLAY" -window "$1" "$out/$2.png"
  echo "$out/$2.png"
}
# The consent check box is clicked where the tree places it.
click_accessible() {
  local box
  box=$(/usr/bin/python3 "$root/tests/atspi_tree.py" --details |
    awk -F'\t' -v want="$1" '$1 "\t" $2 == want { print $3; exit }')
  IFS=, read -r x y w h <<<"$box"
  xdotool mousemove --sync $(((x + w / 2) * scale)) $(((y + h / 2) * scale)) click 1
}
path() {
  keys "$frame" ctrl+a BackSpace
  xdotool type --clearmodifiers --delay 5 -- "$1"
  keys "$frame" Return
}

frame=$(window '^Tarvenix Installation Wizard')
accessible $'heading\tWelcome to the Installation of Tarvenix 6.18.1'
shot "$frame" 1-welcome
keys "$frame" Return
accessible $'heading\tTarvenix License agreement'
keys "$frame" space
shot "$frame" 2-licence
keys "$frame" Return
accessible $'heading\tBV Privacy and Terms of Use'
click_accessible $'check box\tI have read and understood the BV Terms of Use.'
shot "$frame" 3-consent
keys "$frame" Return
accessible $'heading\tTarvenix Installation path'
shot "$frame" 4-path

path "$scratch/a file"
box=$(window '^Error$')
shot "$box" 4a-path-is-a-file
keys "$box" Return
gone '^Error$'
path "$scratch/full"
box=$(window '^Warning!$')
shot "$box" 4b-path-not-empty
keys "$box" Tab Return
gone '^Warning!$'
path "$scratch/Tarvenix"
box=$(window '^Message$')
shot "$box" 4c-path-will-be-created
keys "$box" Return

accessible $'heading\tTarvenix Package installation'
shot "$frame" 5-progress
for _ in $(seq 900); do
  /usr/bin/python3 "$root/tests/atspi_tree.py" --details |
    grep -q $'^push button\tNext\t.*[,\t]sensitive' && break
  sleep 0.2
done
shot "$frame" 6-progress-finished
keys "$frame" Return
accessible $'heading\tTarvenix Installation done'
shot "$frame" 7-finish
keys "$frame" Escape
wait "${pids[2]}" || true

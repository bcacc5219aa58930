#!/usr/bin/env bash
# SetupEndToEnd.sh DIST SCREENSHOTS
# Runs DIST/Setup on an X display (under xvfb-run) with openbox, drives it with xdotool
# through its four pages into a temporary home, saves a screenshot of each page, starts the
# installed program from the Exec line of its .desktop file, and uninstalls it again.
# Without a built Pocketbell in DIST a stand-in program takes its place.
set -euo pipefail
dist=$1
shots=$2
mkdir -p "$shots"
rm -f "$shots"/*.png
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    import -window root "$shots/failure.png" 2>/dev/null || true
    exit 1
}
# wait_for DESCRIPTION COMMAND...: polls for up to 20 s.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 200); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "timed out waiting for $what"
}
shot() {
    sleep 0.4  # let the page finish painting
    import -window root "$shots/$1.png"
}

cp -a "$dist" "$work/dist"
real_program=yes
if [ ! -x "$work/dist/Pocketbell" ]; then
    real_program=no
    printf '#!/bin/sh\npwd > "$HOME/pocketbell-started"\n' >"$work/dist/Pocketbell"
    chmod 755 "$work/dist/Pocketbell"
fi

export HOME="$work/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export PB_REGISTRY_DIR="$work/registry" PB_SETUP_SCOPE=user
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR || true
mkdir -p "$HOME"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

# Started from another folder, Setup finds its distribution beside itself.
cd "$work"
"$work/dist/Setup" &
setup_pid=$!
pids+=($setup_pid)
wait_for "the Install window" xdotool search --onlyvisible --name '^Install$'
window=$(xdotool search --onlyvisible --name '^Install$' | head -1)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true

shot 1-welcome
xdotool key Return          # Next
shot 2-license-agreement
xdotool key Return          # I accept
shot 3-installation
xdotool key Return          # Install into the proposed folder
installed="$HOME/.local/opt/Pocketbell"
wait_for "the installation" test -f "$installed/Uninstall.dat"
shot 4-installation-complete
xdotool key space           # untick "Launch Pocketbell"
xdotool key Return          # Finish
wait_for "Setup to end" sh -c "! kill -0 $setup_pid"
wait "$setup_pid" || fail "Setup ended with status $?"

link="$XDG_DATA_HOME/applications/Pocketbell/Pocketbell.desktop"
[ -x "$installed/Pocketbell" ] || fail "no installed program"
[ -f "$link" ] || fail "no program group shortcut"
[ -f "$XDG_CONFIG_HOME/autostart/Pocketbell.desktop" ] || fail "no autostart entry"
[ ! -e "$XDG_DATA_HOME/applications/Pocketbell.desktop" ] || fail "unasked Start menu entry"
grep -q "UninstallString=$installed/Uninstall" "$PB_REGISTRY_DIR/HKEY_LOCAL_MACHINE.ini" ||
    fail "no uninstall entry"
[ ! -e "$HOME/pocketbell-started" ] || fail "the program started though Launch was unticked"

# The installed program, started the way the desktop starts it.
exec_line=$(sed -n 's/^Exec=//p' "$link")
(cd "$HOME" && eval "exec $exec_line") &
program_pid=$!
pids+=($program_pid)
if [ "$real_program" = yes ]; then
    wait_for "the Pocketbell window" xdotool search --onlyvisible --name 'Pocketbell'
    shot 5-pocketbell
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
else
    wait_for "the stand-in program" test -s "$HOME/pocketbell-started"
fi

# The data the program made stays; everything the installation made goes.
mkdir -p "$XDG_DATA_HOME/Pocketbell"
echo data >"$XDG_DATA_HOME/Pocketbell/PocketbellData.dat"
"$installed/Uninstall" --yes || fail "the uninstaller failed"
# The folder itself stays only for files the program made there (its data and settings).
for file in "$work/dist"/* Uninstall.dat; do
    [ ! -e "$installed/$(basename "$file")" ] || fail "$(basename "$file") left behind"
done
[ ! -e "$installed" ] || [ "$real_program" = yes ] || fail "installation folder left behind"
[ ! -e "$link" ] || fail "shortcut left behind"
[ ! -e "$XDG_CONFIG_HOME/autostart/Pocketbell.desktop" ] || fail "autostart entry left behind"
if [ -e "$PB_REGISTRY_DIR/HKEY_LOCAL_MACHINE.ini" ] &&
    grep -qi pocketbell "$PB_REGISTRY_DIR/HKEY_LOCAL_MACHINE.ini"; then
    fail "uninstall entry left behind"
fi
[ -f "$XDG_DATA_HOME/Pocketbell/PocketbellData.dat" ] || fail "the user's data was removed"
echo "Setup end to end: passed (real Pocketbell: $real_program); screenshots in $shots"

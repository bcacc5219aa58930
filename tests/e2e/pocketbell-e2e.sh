#!/usr/bin/env bash
# End-to-end: the real Pocketbell under a virtual X display with a window manager, on a
# temporary program folder holding a data file written by pocketbell-cli. Checks that the
# window appears, that a second start shows "Pocketbell already running" (its box, and the
# text on its error output) and exits while the first runs on, that closing the window ends
# the program and leaves the data file as it was; saves a screenshot of the week view.
# Usage: pocketbell-e2e.sh POCKETBELL POCKETBELL_CLI SCREENSHOT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
pb_in_xvfb "$0" "$@"
program=$1 cli=$2 shots=$3
pb_e2e_begin pocketbell-views "$shots"

pb_program_folder "$program" "$dir"
monday=$(date -d "today - $(( $(date +%u) - 1 )) days" +%Y-%m-%d)
"$here/sample-data.sh" "$cli" "$dir/PocketbellData.dat" "$monday"
rm -f "$dir/PocketbellData.~dat"
before=$(sha256sum "$dir/PocketbellData.dat")
events=$("$cli" check "$dir/PocketbellData.dat")

pb_start_wm || fail "openbox managed no window: $(cat "$dir/openbox.err")"
pb_start_tray "$dir" || fail "no tray host: $(cat "$dir/trayer.err")"
"$dir/Pocketbell" 2>"$dir/first.err" &
first_pid=$!
pb_track "$first_pid"
pb_wait_program "$first_pid" "$dir/first.err"
geometry=$(xdotool getwindowgeometry "$window")
echo "$geometry"
echo "$geometry" | grep -q "Geometry: 700x" || fail "the window is not 700 pixels wide"

# A second start: the box, its text on the error output, an end of its own.
"$dir/Pocketbell" 2>"$dir/second.err" &
second_pid=$!
pb_track "$second_pid"
pb_wait_window "Activation canceled" >/dev/null || fail "no box of the second start"
# Answer the box; its window may be replaced while it settles, so look it up each time.
for _ in $(seq 1 100); do
    kill -0 "$second_pid" 2>/dev/null || break
    box=$(xdotool search --onlyvisible --name '^Activation canceled$' 2>/dev/null | head -n 1 || true)
    if [ -n "$box" ]; then
        xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
        xdotool key --window "$box" Return >/dev/null 2>&1 || true
    fi
    sleep 0.2
done
kill -0 "$second_pid" 2>/dev/null && fail "the second start did not end"
wait "$second_pid" || true
pb_untrack "$second_pid"
grep -q "Pocketbell already running" "$dir/second.err" || fail "no message on the error output"
kill -0 "$first_pid" 2>/dev/null || fail "the first copy ended"
[ "$(xdotool search --onlyvisible --name '^Pocketbell$' | wc -l)" -eq 1 ] ||
    fail "more than one main window"

# The week view, for review.
pb_view "$window" week
pb_shot "$window" "$shots/pocketbell-week.png"
pb_view "$window" day
pb_shot "$window" "$shots/pocketbell-day.png"

# Minimising puts the program into the tray: the window goes,
# the bell shows in the tray, and a left click on it brings the window back.
sleep 0.5
pb_minimize_to_tray "$window" Pocketbell || fail "the window did not go into the tray"
sleep 0.5
pb_shot "$tray" "$shots/pocketbell-tray.png"
eval "$(xdotool getwindowgeometry --shell "$tray")"
[ "$WIDTH" -ge 16 ] || fail "the tray holds no icon (width $WIDTH)"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
window=$(pb_wait_window Pocketbell 10) || fail "a click on the tray icon did not restore the window"

# Closing the window ends the program; the data file is as it was.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --window "$window" --clearmodifiers alt+f
sleep 0.3
xdotool key --window "$window" e 2>/dev/null || true  # the window may be gone before xdotool returns
for _ in $(seq 1 100); do
    kill -0 "$first_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$first_pid" 2>/dev/null && fail "File > Exit did not end the program"
pb_untrack "$first_pid"
[ "$(sha256sum "$dir/PocketbellData.dat")" = "$before" ] || fail "the data file changed"
[ "$("$cli" check "$dir/PocketbellData.dat")" = "$events" ] || fail "the events changed"
echo "screenshots in $shots"

#!/usr/bin/env bash
# End-to-end editing: the real Pocketbell under a virtual X display with a window manager.
# A real mouse drag moves an event one hour later in the week view; the data file, saved
# automatically, is read back with pocketbell-cli. A double click opens the moved event in
# the event editor and Alt+U its recurrence dialog; both are saved as screenshots and closed
# with Escape, which changes nothing.
# Usage: editing-e2e.sh POCKETBELL POCKETBELL_CLI SCREENSHOT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
pb_in_xvfb "$0" "$@"
program=$1 cli=$2 shots=$3
pb_e2e_begin pocketbell-editing "$shots"

pb_program_folder "$program" "$dir"
monday=$(date -d "today - $(( $(date +%u) - 1 )) days" +%Y-%m-%d)
tuesday=$(date -d "$monday + 1 day" +%Y-%m-%d)
data="$dir/PocketbellData.dat"
# Without reminders: on the later days of a week the events are past, and their reminders,
# due at once, would open the reminder window over the view being dragged in.
"$cli" add "$data" --create --force --no-reminder --caption "Team meeting" --start "$monday 09:00" \
    --duration 60 --label Business --repeat weekdays:count=20 >/dev/null
# The one event in the label colour "Personal": found on the screen by that colour.
id=$("$cli" add "$data" --force --no-reminder --caption "Dentist" --start "$tuesday 10:00" --duration 60 \
    --label Personal --location "Main street 4")
personal="#A4DE64"
field() { "$cli" describe "$data" "$id" | sed -n "s/^$1  *//p"; }

pb_start_wm || fail "openbox managed no window: $(cat "$dir/openbox.err")"
"$dir/Pocketbell" 2>"$dir/program.err" &
pid=$!
pb_track "$pid"
pb_wait_program "$pid" "$dir/program.err"
pb_view "$window" week

# The event's box: the bounding box of its colour on the screen (WxH+X+Y).
box() {
    import -window root "$dir/screen.png"
    convert "$dir/screen.png" -fill black +opaque "$personal" -fill white -opaque "$personal" \
        -trim -format "%w %h %X %Y" info:- 2>/dev/null
}
# The box once the view has painted and settled: the same plausible box on two screenshots
# in a row (a busy machine paints late).
settled_box() {
    local last="" now w h rest
    for _ in $(seq 1 50); do
        now=$(box) || true
        read -r w h rest <<<"$now" || true
        if [ -n "${h:-}" ] && [ "$h" -ge 8 ] && [ "$w" -lt 1024 ] && [ "$now" = "$last" ]; then
            echo "$now"
            return 0
        fi
        last=$now
        sleep 0.2
    done
    return 1
}
# The press goes into the first quarter hour of the box, below its top edge (which would
# resize it), so that the drop one hour lower lands well inside the slot of the next hour.
# The box of a one-hour event is an hour high, less its frame.
drag_one_hour() {
    local w=$1 h=$2 x=${3#+} y=${4#+}
    local hour=$((h + 3)) from_x=$((x + w / 2)) from_y=$((y + 8))
    xdotool mousemove "$from_x" "$from_y"
    sleep 0.2
    xdotool mousedown 1
    for step in 1 2 3 4; do
        xdotool mousemove "$from_x" $((from_y + hour * step / 4))
        sleep 0.1
    done
    sleep 0.2
    xdotool mouseup 1
}

found=$(settled_box) || fail "the event is not on the screen"
read -r w h x y <<<"$found"
cp "$dir/screen.png" "$shots/pocketbell-before-drag.png"
echo "the event's box: ${w}x${h}+${x}+${y}"
# Saved automatically once the change is complete. A drag the loaded machine lost on its way
# (the event still where it was) is made again; one that went elsewhere is a failure.
for attempt in 1 2 3; do
    drag_one_hour "$w" "$h" "$x" "$y"
    for _ in $(seq 1 100); do
        [ "$(field Start)" = "$tuesday 10:00" ] || break
        sleep 0.1
    done
    [ "$(field Start)" = "$tuesday 10:00" ] || break
    echo "the drag did not take (attempt $attempt)"
    found=$(settled_box) || fail "the event is no longer on the screen"
    read -r w h x y <<<"$found"
done
[ "$(field Start)" = "$tuesday 11:00" ] || fail "the event starts at $(field Start), not $tuesday 11:00"
[ "$(field Finish)" = "$tuesday 12:00" ] || fail "the event ends at $(field Finish)"
found=$(settled_box) || fail "the moved event is not on the screen"
read -r w h x y <<<"$found"
pb_shot "$window" "$shots/pocketbell-after-drag.png"

# The editor on the moved event, then its recurrence dialog; Escape closes both.
xdotool mousemove $((${x#+} + w / 2)) $((${y#+} + h / 2)) click --repeat 2 --delay 80 1
editor=$(pb_wait_window "Dentist - Event" 10) || fail "no event editor"
sleep 0.5
pb_shot "$editor" "$shots/pocketbell-event-editor.png"
xdotool key --window "$editor" --clearmodifiers alt+u
recurrence=$(pb_wait_window "Event Recurrence" 10) || fail "no recurrence dialog"
sleep 0.5
pb_shot "$recurrence" "$shots/pocketbell-recurrence.png"
before=$(sha256sum "$data")
# Each dialog is the active window when its Escape is typed; a dialog may be gone before
# xdotool has finished with its window.
xdotool windowactivate --sync "$recurrence" 2>/dev/null || true
xdotool key --clearmodifiers Escape
for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '^Event Recurrence$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool windowactivate --sync "$editor" 2>/dev/null || true
xdotool key --clearmodifiers Escape
for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '^Dentist - Event$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name '^Dentist - Event$' >/dev/null 2>&1 && fail "Escape did not close the editor"
[ "$(sha256sum "$data")" = "$before" ] || fail "closing the dialogs with Escape changed the file"

# File > Exit; on a busy machine the menu may not be open yet when E arrives: again then.
for attempt in 1 2 3; do
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key --window "$window" --clearmodifiers alt+f 2>/dev/null || true
    sleep 0.5
    xdotool key --window "$window" e 2>/dev/null || true
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || break
    xdotool key --window "$window" Escape 2>/dev/null || true
done
kill -0 "$pid" 2>/dev/null && fail "File > Exit did not end the program"
pb_untrack "$pid"
echo "screenshots in $shots"

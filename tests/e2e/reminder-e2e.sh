#!/usr/bin/env bash
# End-to-end: a reminder comes due while the real Pocketbell sits in the tray and another
# program's window is in front. The reminder window must appear above that window; Snooze,
# pressed through the keyboard, must reach the data file by autosave (read back with
# pocketbell-cli describe). Saves a screenshot of the reminder window over the other window.
# Usage: reminder-e2e.sh POCKETBELL POCKETBELL_CLI SCREENSHOT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
pb_in_xvfb "$0" "$@"
program=$1 cli=$2 shots=$3
pb_e2e_begin pocketbell-reminder "$shots"

pb_program_folder "$program" "$dir"
# No desktop notification service here: the program must do without one.
unset DBUS_SESSION_BUS_ADDRESS

# Reminder times are whole minutes: the reminder comes due at the first whole minute at
# least 15 seconds away (time for the program to start and go into the tray), the event
# 15 minutes later.
due=$(( ( $(date +%s) + 15 + 59 ) / 60 * 60 ))
start=$(date -d "@$(( due + 15 * 60 ))" '+%Y-%m-%d %H:%M')
id=$("$cli" add "$dir/PocketbellData.dat" --create --caption "Budget review with the regional sales team" \
    --start "$start" --duration 45 --location "Room 2" --reminder 15)
"$cli" describe "$dir/PocketbellData.dat" "$id" | grep -q "^ReminderDate  *$(date -d "@$due" '+%Y-%m-%d %H:%M')$" ||
    fail "the reminder time was not written as planned"

pb_start_wm || fail "openbox managed no window: $(cat "$dir/openbox.err")"
pb_start_tray "$dir" || fail "no tray host: $(cat "$dir/trayer.err")"
"$dir/Pocketbell" 2>"$dir/program.err" &
pid=$!
pb_track "$pid"
pb_wait_program "$pid" "$dir/program.err"
sleep 0.5
pb_minimize_to_tray "$window" Pocketbell || fail "the window did not go into the tray"
# Another program's window, in front and active when the reminder comes.
xlogo -geometry 700x500+100+100 &
other_pid=$!
pb_track "$other_pid"
other=$(pb_wait_window xlogo) || fail "no other window"
xdotool windowactivate --sync "$other" 2>/dev/null || true

[ "$(date +%s)" -lt "$due" ] || fail "the program took too long to start; the reminder came due before it was in the tray"
reminder=$(pb_wait_window "1 Reminder" $(( due - $(date +%s) + 20 ))) ||
    fail "no reminder window: $(cat "$dir/program.err")"
sleep 1
# Above the other window: later in the window manager's stacking order.
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | tr ' ' '\n' | grep '^0x' |
    while read -r w; do printf '%d\n' "$w"; done)
position() { echo "$stacking" | grep -n "^$1\$" | cut -d: -f1; }
[ -n "$(position "$reminder")" ] || fail "the reminder window is not in the stacking order"
[ "$(position "$reminder")" -gt "$(position "$other")" ] || fail "the reminder window is behind the other window"
pb_shot "$reminder" "$shots/pocketbell-reminder.png"

# Snooze with its default choice ("5 minutes before start" for an event 15 minutes away):
# the new reminder time goes into the file at once (autosave).
xdotool windowactivate --sync "$reminder" 2>/dev/null || xdotool windowfocus --sync "$reminder"
xdotool key --window "$reminder" --clearmodifiers Return
expected=$(date -d "@$(( due + 10 * 60 ))" '+%Y-%m-%d %H:%M')
for _ in $(seq 1 50); do
    "$cli" describe "$dir/PocketbellData.dat" "$id" 2>/dev/null | grep -q "^ReminderDate  *$expected$" && break
    sleep 0.2
done
described=$("$cli" describe "$dir/PocketbellData.dat" "$id")
echo "$described" | grep -q "^ReminderDate  *$expected$" ||
    fail "the snoozed reminder time $expected is not in the file: $(echo "$described" | grep ReminderDate)"
for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '^1 Reminder$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name '^1 Reminder$' >/dev/null 2>&1 && fail "the reminder window stayed after Snooze"
kill -0 "$pid" 2>/dev/null || { rc=0; wait "$pid" || rc=$?; fail "the program ended ($rc): $(cat "$dir/program.err")"; }
echo "screenshot in $shots/pocketbell-reminder.png"

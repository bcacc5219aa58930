#!/usr/bin/env bash
# Writes a data file with a typical week around a given Monday: overlapping meetings, an
# all-day trip, a series, a late evening event and labels of several colours.
# Usage: sample-data.sh CLI FILE MONDAY(YYYY-MM-DD)
set -euo pipefail
cli=$1 file=$2 monday=$3
mkdir -p "$(dirname "$file")"
day() { date -d "$monday + $1 days" +%Y-%m-%d; }
# Without reminders: the week's past events would otherwise be due at once and put the
# reminder window over the views (its own end-to-end test covers it).
add() { "$cli" add "$file" --create --force --no-reminder "$@" >/dev/null; }
add --caption "Team meeting" --start "$(day 0) 09:00" --duration 60 --label Business \
    --location "Room 4" --repeat weekdays:count=20
add --caption "Design review" --start "$(day 0) 09:30" --duration 90 --label Important
add --caption "Call with the supplier about the delivery dates" --start "$(day 0) 10:00" \
    --duration 30 --label "Phone Call" --state tentative
add --caption "Lunch with Anna" --start "$(day 1) 12:00" --duration 60 --label Personal --state free
add --caption "Trip to Lyon" --start "$(day 2)" --finish "$(day 4)" --all-day --label "Travel Required"
add --caption "Dentist" --start "$(day 3) 15:00" --duration 45 --label "Must Attend" --state out-of-office
add --caption "Quarterly report" --start "$(day 4) 13:00" --duration 180 --label "Needs Preparation"
add --caption "Birthday of Paul" --start "$(day 5)" --all-day --label Birthday
add --caption "Concert" --start "$(day 5) 20:00" --duration 150 --label Vacation
add --caption "Wedding anniversary" --start "$(day 6) 18:00" --duration 120 --label Anniversary
add --caption "Night shift" --start "$(day 1) 22:00" --duration 240 --label Business

#!/usr/bin/env bash
# Takes screenshots of Pocketbell's views under a virtual X display.
# Usage: screenshot.sh POCKETBELL PROGRAM_DIR OUT_PREFIX [VIEW...]
#   POCKETBELL   the program binary; it is copied into PROGRAM_DIR, whose PocketbellData.dat
#                it then shows (the folder is the program's folder)
#   VIEW         day, workweek, week, month or year (default: every view)
# Writes OUT_PREFIX-VIEW.png for each view.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
pb_in_xvfb "$0" "$@"
program=$1 dir=$2 prefix=$3
shift 3
views=("$@")
[ ${#views[@]} -gt 0 ] || views=(day workweek week month year)
pb_program_folder "$program" "$dir"
PB_PIDS=()
trap pb_end_processes EXIT
pb_start_wm || { echo "openbox managed no window" >&2; exit 1; }
"$dir/Pocketbell" 2>"$dir/Pocketbell.stderr" &
pb_track $!
window=$(pb_wait_window Pocketbell) || { echo "no Pocketbell window" >&2; exit 1; }
sleep 0.5
for view in "${views[@]}"; do
    pb_view "$window" "$view"
    pb_shot "$window" "$prefix-$view.png"
    echo "$prefix-$view.png"
done

# Shared by the end-to-end test and the screenshot helper; sourced inside xvfb-run, where
# DISPLAY is set. Starts a window manager, waits for windows, takes screenshots.

# pb_start_wm: openbox, so that windows get frames, focus and their normal placement.
pb_start_wm() {
    openbox >/dev/null 2>&1 &
    PB_WM_PID=$!
    # The window manager is ready once it owns the screen.
    for _ in $(seq 1 100); do
        xdotool getactivewindow >/dev/null 2>&1 && break
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
        sleep 0.1
    done
}

# pb_wait_window NAME [SECONDS]: prints the id of the first visible window whose name is NAME.
pb_wait_window() {
    local name=$1 seconds=${2:-20} id
    for _ in $(seq 1 $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# pb_view WINDOW VIEW: shows a view with the scheduler's view keys (day, workweek, week,
# month, year).
pb_view() {
    local window=$1 view=$2 key
    case $view in
        day) key=1 ;;
        workweek) key=2 ;;
        week) key=3 ;;
        month) key=4 ;;
        year) key=5 ;;
        *) echo "unknown view: $view" >&2; return 2 ;;
    esac
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key --window "$window" --clearmodifiers "ctrl+alt+$key"
    sleep 0.5
}

# pb_shot WINDOW FILE: a screenshot of the whole screen (frames and menus included).
pb_shot() {
    import -window root "$2"
}

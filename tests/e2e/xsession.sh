# Shared by the end-to-end tests and the screenshot helper. Runs a script under a virtual X
# display, starts a window manager and a tray, waits for windows, takes screenshots, and ends
# what a script started.

# pb_in_xvfb SCRIPT ARGS...: runs the script again under its own virtual X display, once.
pb_in_xvfb() {
    [ -n "${PB_IN_XVFB:-}" ] && return 0
    PB_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
}

# pb_e2e_begin NAME SHOTS: a temporary folder in `dir`, the screenshot folder SHOTS, and on
# exit the end of every process registered with pb_track and the removal of the folder.
pb_e2e_begin() {
    PB_TEST_NAME=$1 PB_SHOTS=$2 PB_PIDS=()
    mkdir -p "$PB_SHOTS"
    dir=$(mktemp -d)
    trap pb_e2e_end EXIT
}

pb_e2e_end() {
    pb_end_processes
    rm -rf "$dir"
}

pb_end_processes() {
    local p
    for p in "${PB_PIDS[@]}"; do
        kill "$p" 2>/dev/null || true
    done
}

# pb_track PID / pb_untrack PID: a process to end on exit; one that ended by itself is
# untracked, so that its number, which the system may hand out again, is not killed.
pb_track() { PB_PIDS+=("$1"); }
pb_untrack() {
    local p kept=()
    for p in "${PB_PIDS[@]}"; do
        [ "$p" = "$1" ] || kept+=("$p")
    done
    PB_PIDS=("${kept[@]}")
}

# fail MESSAGE: the message on the error output and a screenshot of the screen as it was.
fail() {
    echo "FAIL: $*" >&2
    import -window root "$PB_SHOTS/$PB_TEST_NAME-failure.png" 2>/dev/null || true
    exit 1
}

# pb_program_folder PROGRAM DIR: the program copied into DIR, which becomes its program
# folder, with a private runtime folder of its own there, so that no other copy on this
# machine holds its lock.
pb_program_folder() {
    cp "$1" "$2/Pocketbell"
    export XDG_RUNTIME_DIR="$2/.runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export POCKETBELL_RUNTIME_DIR="$XDG_RUNTIME_DIR"
}

# pb_start_wm: openbox, so that windows get frames, focus and their normal placement. It is
# ready once it manages a window shown after it: on a loaded machine an openbox that is still
# starting up may leave a window unmapped for good, so a small probe window must get its
# WM_STATE first; an openbox that never manages it is started again.
pb_start_wm() {
    local attempt probe probe_pid
    for attempt in 1 2 3; do
        openbox >"$dir/openbox.err" 2>&1 &
        PB_WM_PID=$!
        for _ in $(seq 1 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
            sleep 0.1
        done
        xlogo -geometry 40x40+0+0 -title pb-wm-probe >/dev/null 2>&1 &
        probe_pid=$!
        for _ in $(seq 1 100); do
            probe=$(xdotool search --name '^pb-wm-probe$' 2>/dev/null | head -n 1 || true)
            if [ -n "$probe" ] && xprop -id "$probe" WM_STATE 2>/dev/null | grep -q 'window state'; then
                kill "$probe_pid" 2>/dev/null || true
                wait "$probe_pid" 2>/dev/null || true
                pb_track "$PB_WM_PID"
                return 0
            fi
            sleep 0.1
        done
        echo "openbox managed no window (attempt $attempt)" >&2
        kill "$probe_pid" "$PB_WM_PID" 2>/dev/null || true
        wait "$probe_pid" "$PB_WM_PID" 2>/dev/null || true
    done
    return 1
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

# pb_wait_program PID ERRFILE: sets window to the id of the program's main window. A loaded
# machine may take long to show it, so the wait is long; a program that ended on the way or
# never showed its window is a failure that says how it ended and which windows were there.
pb_wait_program() {
    local pid=$1 err=$2 status
    for _ in $(seq 1 600); do
        window=$(xdotool search --onlyvisible --name '^Pocketbell$' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && return 0
        if ! kill -0 "$pid" 2>/dev/null; then
            status=0
            wait "$pid" 2>/dev/null || status=$?
            pb_untrack "$pid"
            fail "Pocketbell ended (exit code $status) before it showed its window: $(cat "$err")"
        fi
        sleep 0.1
    done
    pb_report_hang "$pid"
    fail "no window named Pocketbell after 60 seconds: $(cat "$err")"
}

# pb_report_hang PID: on the error output, what a program that shows no window is doing, and
# what the window manager and the screen hold.
pb_report_hang() {
    {
        echo "window manager: $(kill -0 "$PB_WM_PID" 2>/dev/null && echo running || echo ended)"
        cat "$dir/openbox.err" 2>/dev/null
        echo "windows:"
        xwininfo -root -tree 2>/dev/null | grep -v 'has no name' | head -n 40
        if command -v gdb >/dev/null; then
            timeout 30 gdb -p "$1" -batch -ex "thread apply all bt 20" 2>/dev/null |
                grep -E '^(Thread|#)' | head -n 80
        fi
    } >&2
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

# pb_start_tray DIR: a small XEmbed tray, there before the program starts, as on a desktop;
# sets tray (its window) and tray_pid, its errors in DIR/trayer.err. A trayer that started
# before the window manager settled may never map its window: it is started again then.
pb_start_tray() {
    local dir=$1 attempt
    tray=
    for attempt in 1 2 3; do
        trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
            --transparent false --tint 0xd0d0d0 >"$dir/trayer.err" 2>&1 &
        tray_pid=$!
        for _ in $(seq 1 100); do
            tray=$(xdotool search --onlyvisible --class trayer 2>/dev/null | head -n 1 || true)
            if [ -n "$tray" ]; then
                pb_track "$tray_pid"
                return 0
            fi
            sleep 0.1
        done
        kill "$tray_pid" 2>/dev/null || true
        wait "$tray_pid" 2>/dev/null || true
    done
    return 1
}

# pb_minimize_to_tray WINDOW NAME: minimises the program's window and waits until no window
# of that name is visible (the program went into the tray).
pb_minimize_to_tray() {
    local window=$1 name=$2
    xdotool windowminimize --sync "$window" 2>/dev/null || xdotool windowminimize "$window"
    for _ in $(seq 1 50); do
        xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

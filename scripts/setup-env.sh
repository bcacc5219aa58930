#!/usr/bin/env bash
# Shared by test.sh, run.sh and bench.sh: installs the Debian packages the build needs
# (only those missing) and configures a build folder. Sourced, not run.
set -euo pipefail

PB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The window programs need Qt; their end-to-end tests run under Xvfb with a small window
# manager and tray host, driven by xdotool; the help file is compiled with chmcmd (fp-utils);
# iCalendar goes through libical; the program loads fontconfig's configuration itself at its
# start (libfontconfig-dev); the desktop notifier's test runs a bus of its own (dbus-daemon);
# ccache keeps rebuilds of a fresh build folder short.
PB_PACKAGES=(g++ cmake ninja-build pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libical-dev libfontconfig-dev locales xvfb xauth xdotool x11-apps imagemagick openbox
    trayer fp-utils dbus-daemon)

# ccache keyed on paths relative to the checkout, so every clone shares the cache.
export CCACHE_BASEDIR="$PB_ROOT" CCACHE_NOHASHDIR=1

pb_install_packages() {
    local missing=()
    for pkg in "${PB_PACKAGES[@]}" "$@"; do
        dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
    fi
}

# The tests run number conversions under a locale with a comma as decimal separator; made
# from the locales package's sources when the system lacks it.
pb_make_test_locale() {
    locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$' && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null ||
        echo "note: de_DE.UTF-8 could not be made; the comma-decimal test will be skipped"
}

# pb_configure BUILD_DIR [cmake args...]: configures once; later calls reuse the cache so
# builds stay incremental.
pb_configure() {
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        local launcher=()
        command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        cmake -S "$PB_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@"
    fi
}

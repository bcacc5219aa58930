#!/usr/bin/env bash
# Shared by test.sh, run.sh and bench.sh: installs the Debian packages the build needs
# (only those missing) and configures a build folder. Sourced, not run.
set -euo pipefail

PB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PB_PACKAGES=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev)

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

# pb_configure BUILD_DIR [cmake args...]: configures once; later calls reuse the cache so
# builds stay incremental.
pb_configure() {
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$PB_ROOT" -B "$dir" -G Ninja "$@"
    fi
}

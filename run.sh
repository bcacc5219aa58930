#!/usr/bin/env bash
# Installs what is missing, builds, and starts the reminder program. Pocketbell keeps its
# data file PocketbellData.dat in its own folder (build/apps/) when it can write there,
# otherwise in ~/.local/share/Pocketbell/.
set -euo pipefail
source "$(dirname "$0")/scripts/setup-env.sh"
pb_install_packages
BUILD="$PB_ROOT/build"
pb_configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" --target Pocketbell
exec "$BUILD/apps/Pocketbell" "$@"

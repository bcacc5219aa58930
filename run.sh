#!/usr/bin/env bash
# Installs what is missing, builds, and starts the reminder program.
set -euo pipefail
source "$(dirname "$0")/scripts/setup-env.sh"
pb_install_packages
BUILD="$PB_ROOT/build"
pb_configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD"
if [ -x "$BUILD/apps/Pocketbell" ]; then
    exec "$BUILD/apps/Pocketbell" "$@"
fi
echo "The reminder program Pocketbell is not built yet: only the engine and its tests exist so far." >&2
exit 1

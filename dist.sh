#!/usr/bin/env bash
# Installs what is missing, builds, and makes the distribution folder dist/: Setup, the
# programs it installs, the uninstaller, Setup.dat, the licence text and the icon.
# Install with dist/Setup afterwards.
set -euo pipefail
source "$(dirname "$0")/scripts/setup-env.sh"
pb_install_packages
BUILD="$PB_ROOT/build"
pb_configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" --target dist
rm -rf "$PB_ROOT/dist"
cp -a "$BUILD/dist" "$PB_ROOT/dist"
echo "Distribution folder: $PB_ROOT/dist (install with $PB_ROOT/dist/Setup)"

#!/usr/bin/env bash
# Builds in release mode and runs every benchmark of bench/. Each prints Google Benchmark's
# table and its headline figures as "METRIC <name> <value>" lines.
set -euo pipefail
source "$(dirname "$0")/scripts/setup-env.sh"
pb_install_packages pkg-config libical-dev  # libical: the recurrence benchmark's reference
BUILD="$PB_ROOT/build-release"
pb_configure "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPB_BUILD_BENCH=ON
cmake --build "$BUILD"
status=0
for bench in "$BUILD"/bench/*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" "$@" || status=1
done
exit $status

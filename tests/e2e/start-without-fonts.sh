#!/usr/bin/env bash
# The program starts to its first paint whatever fontconfig finds: no configuration file,
# one that is not XML, one that names no font folder. Offscreen, on a temporary program
# folder with a lock folder of its own.
# Usage: start-without-fonts.sh POCKETBELL
set -euo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$program" "$dir/Pocketbell"
mkdir -m 700 "$dir/runtime"
printf 'not a configuration <<<' >"$dir/garbage.conf"
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$dir/empty.conf"

status=0
for config in "$dir/missing.conf" "$dir/garbage.conf" "$dir/empty.conf"; do
    output=$(env -u DISPLAY QT_QPA_PLATFORM=offscreen POCKETBELL_FIRST_PAINT_EXIT=1 \
        XDG_RUNTIME_DIR="$dir/runtime" POCKETBELL_RUNTIME_DIR="$dir/runtime" \
        FONTCONFIG_FILE="$config" timeout 30 "$dir/Pocketbell" 2>"$dir/err") || true
    if ! grep -q '^first-paint [0-9]' <<<"$output"; then
        echo "FAIL: no first paint with FONTCONFIG_FILE=$(basename "$config"):"
        cat "$dir/err"
        status=1
    fi
done
exit $status

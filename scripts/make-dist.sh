#!/usr/bin/env bash
# make-dist.sh OUT --programs PROGRAM... --files FILE...
# Assembles a distribution folder: the programs stripped of their symbols, the files (and
# folders) as they are. OUT is replaced whole, so nothing of an older build stays in it.
set -euo pipefail
out=$1
shift
staging="$out.new"
rm -rf "$staging"
mkdir -p "$staging"
mode=
for arg in "$@"; do
    case "$arg" in
    --programs) mode=programs ;;
    --files) mode=files ;;
    *)
        name=$(basename "$arg")
        if [ "$mode" = programs ]; then
            cp "$arg" "$staging/$name"
            "${STRIP:-strip}" --strip-unneeded "$staging/$name"
            chmod 755 "$staging/$name"
        else
            cp -R "$arg" "$staging/$name"
        fi
        ;;
    esac
done
rm -rf "$out"
mv "$staging" "$out"

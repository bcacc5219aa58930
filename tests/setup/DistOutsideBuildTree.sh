#!/usr/bin/env bash
# DistOutsideBuildTree.sh DIST BUILD
# The programs of the distribution folder must run from wherever they are installed: no
# library search path into the build tree, every library found on the system, and each
# program still starts when the build tree is hidden (in a private mount namespace, where
# the system allows one).
set -euo pipefail
dist=$1
build=$2
status=0
programs=()
for file in "$dist"/*; do
    [ -f "$file" ] && [ -x "$file" ] && [ "$(head -c 4 "$file" | tail -c 3)" = ELF ] || continue
    programs+=("$file")
    if readelf -d "$file" | grep -E '\((RPATH|RUNPATH)\)'; then
        echo "FAIL: $file carries a library search path"
        status=1
    fi
    libraries=$(ldd "$file")
    if grep -q "not found" <<<"$libraries" || grep -qF "$build" <<<"$libraries"; then
        echo "FAIL: $file needs libraries that are missing or in the build tree:"
        echo "$libraries"
        status=1
    fi
done
[ ${#programs[@]} -ge 3 ] || { echo "FAIL: only ${#programs[@]} programs in $dist"; exit 1; }

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -a "$dist/." "$copy/"
run_hidden() {
    # 124: still running when the time was up, so it started; 126/127: it could not start.
    cd "$copy"
    ./pocketbell-cli --help >/dev/null || { echo "FAIL: pocketbell-cli"; return 1; }
    ./Uninstall --yes 2>&1 | grep -q "There is no installation" || { echo "FAIL: Uninstall"; return 1; }
    for program in Setup Pocketbell; do
        [ -x "$program" ] || continue
        set +e
        QT_QPA_PLATFORM=offscreen HOME="$copy" timeout 3 "./$program" >/dev/null 2>&1
        code=$?
        set -e
        if [ $code -eq 126 ] || [ $code -eq 127 ]; then
            echo "FAIL: $program could not start ($code)"
            return 1
        fi
    done
}
if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
    export -f run_hidden
    export copy
    unshare --mount bash -c "mount -t tmpfs none '$build' && run_hidden" || status=1
else
    echo "note: no private mount namespace here; the build tree stays visible"
    run_hidden || status=1
fi
exit $status

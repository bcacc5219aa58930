#!/usr/bin/env bash
# Checks that every include between the source folders points down the layers (README,
# "Layers"), that the engine includes no Qt, and that system headers appear in platform/
# alone. Prints every offending line; exits non-zero when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

# Each folder and the folders it may include, besides itself. Order: lowest first.
declare -A allowed=(
  [platform/os]=""
  [common]="platform/os"
  [recurrence]="platform/os common"
  [storage]="platform/os common recurrence"
  [series]="platform/os common recurrence storage"
  [queries]="platform/os common recurrence storage series"
  [viewcache]="platform/os common recurrence storage series queries"
  [reminders]="platform/os common recurrence storage series queries"
  [find]="platform/os common recurrence storage series queries"
  [shell]="common recurrence storage series queries viewcache reminders find platform/os"
  [setup]="common platform/os"
  [platform]="common recurrence storage series queries viewcache reminders find shell setup platform/os"
  [scheduler]="common recurrence storage series queries viewcache reminders find shell platform"
)
engine="platform/os common recurrence storage series queries viewcache reminders find shell setup"
system_headers='#include *<(unistd|fcntl|pwd|grp|signal|dirent|termios|dlfcn|poll|syslog|sys/[a-z_/]+)\.h>'

folders=$(for d in "${!allowed[@]}"; do [ -d "$d" ] && echo "$d"; done)
# One pass over every include line: "file:line".
grep -rHE --include='*.h' --include='*.cpp' '^#include' $folders | awk -v engine="$engine" \
  -v sys="$system_headers" -v rules="$(for d in "${!allowed[@]}"; do echo "$d=${allowed[$d]}"; done)" '
  function folder(path) {
    if (path ~ /^platform\/os\//) return "platform/os"
    if (path ~ /\/qt\//) return "qt"
    sub(/\/.*/, "", path); return path
  }
  BEGIN {
    n = split(rules, lines, "\n")
    for (i = 1; i <= n; i++) { split(lines[i], kv, "="); layer[kv[1]] = 1; ok[kv[1]] = " " kv[2] " " }
    split(engine, e, " "); for (i in e) inEngine[e[i]] = 1
  }
  {
    file = $0; sub(/:.*/, "", file); line = substr($0, length(file) + 2)
    from = folder(file)
    if (!(from in layer)) next
    if (line ~ /^#include "[a-z]+\//) {
      target = line; sub(/^#include "/, "", target); sub(/".*/, "", target)
      to = folder(target)
      if (to != from && (to in layer) && index(ok[from], " " to " ") == 0) {
        print file ": includes " target ", a layer above or beside " from; bad = 1
      }
    } else if (line ~ sys && from != "platform" && from != "platform/os") {
      print file ": system header outside platform/: " line; bad = 1
    } else if (line ~ /^#include *<Q/ && (from in inEngine)) {
      print file ": Qt in the engine"; bad = 1
    }
  }
  END { exit bad }'

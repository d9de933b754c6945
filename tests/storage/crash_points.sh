#!/usr/bin/env bash
# The settings store survives a kill at every one of its write calls: the game is run on a
# level (a first run on a fresh data folder, then a later run on a folder that already holds
# progress), killed by strace at its Nth write for every N the run makes, and then the store must
# pass SQLite's integrity check, the next start must read it without a word, and the unlock
# count must be the one before the run or the one after it, never lost, never anything else.
#   tests/storage/crash_points.sh PROGRAM SOURCE_DIR
set -euo pipefail
program="$(realpath "${1:?usage: crash_points.sh PROGRAM SOURCE_DIR}")"
source="$(realpath "${2:?usage: crash_points.sh PROGRAM SOURCE_DIR}")"
command -v strace >/dev/null || { echo "crash points: strace is missing (deps/debian-packages.txt)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "crash points: sqlite3 is missing (deps/debian-packages.txt)" >&2; exit 1; }
work="$(mktemp -d /tmp/rc-crash.XXXXXX)"
trap 'rm -rf "$work"' EXIT
first="$source/tests/playthrough/horse_1.scenario"
later="$source/tests/playthrough/horse_2.scenario"

play() { "$program" --headless --scenario "$2" --data-dir "$1" >/dev/null 2>&1; }
unlocked() { sqlite3 "$1/settings.db" "select value from settings where key = 'HUnlockLevels'" 2>/dev/null || true; }
# The store's write calls of a run, from a run of its own.
writes() {
  strace -f -qq -e trace=pwrite64 -o "$work/count" "$program" --headless --scenario "$2" \
    --data-dir "$1" >/dev/null 2>&1
  grep -c 'pwrite64(' "$work/count"
}

# The run killed at its Nth store write; the shell's own "Killed" notice is not a finding.
killed_at() {
  (strace -f -qq -o /dev/null -e trace=pwrite64 -e inject=pwrite64:signal=KILL:when="$1" \
    "$program" --headless --scenario "$3" --data-dir "$2" >/dev/null 2>&1 || true) 2>/dev/null
}

failures=0
check() {  # data folder, allowed counts..., what was killed
  local dir="$1" what="${*: -1}" got
  local allowed=("${@:2:$#-2}")
  if [[ -f "$dir/settings.db" ]]; then
    local integrity
    integrity="$(sqlite3 "$dir/settings.db" 'PRAGMA integrity_check' 2>&1)"
    [[ "$integrity" == ok ]] || { echo "crash points: $what: integrity check says $integrity" >&2; failures=$((failures + 1)); }
  fi
  local err
  if ! err="$("$program" --headless --frames 3 --data-dir "$dir" 2>&1 >/dev/null)" || [[ -n "$err" ]]; then
    echo "crash points: $what: the next start says: $err" >&2
    failures=$((failures + 1))
  fi
  got="$(unlocked "$dir")"
  for a in "${allowed[@]}"; do [[ "$got" == "$a" ]] && return 0; done
  echo "crash points: $what: HUnlockLevels is '$got', not one of: ${allowed[*]}" >&2
  failures=$((failures + 1))
}

# A first run on a fresh folder: the count is absent before, 1 once the scenario has stored the
# level screen's first visit, and 2 after.
total="$(writes "$work/probe-first" "$first")"
for ((n = 1; n <= total; ++n)); do
  dir="$work/first-$n"
  killed_at "$n" "$dir" "$first"
  check "$dir" "" 1 2 "a first run killed at write $n of $total"
done
# A later run on a folder with level 1 done: 2 before, 3 after.
play "$work/base" "$first"
cp -r "$work/base" "$work/probe-later"
total_later="$(writes "$work/probe-later" "$later")"
for ((n = 1; n <= total_later; ++n)); do
  dir="$work/later-$n"
  cp -r "$work/base" "$dir"
  killed_at "$n" "$dir" "$later"
  check "$dir" 2 3 "a later run killed at write $n of $total_later"
done
((failures == 0)) || exit 1
echo "crash points: $total kill points in a first run and $total_later in a later one leave a sound store"

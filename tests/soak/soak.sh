#!/usr/bin/env bash
# A soak of the playthroughs: every playthrough scenario played ROUNDS times (or for SECONDS),
# each output compared with its first round's (a headless run is deterministic: any difference
# is a fault), and each run's peak memory compared with the first round's (it must stay flat);
# then random play from a fixed seed over each mode, twice (RANDOM_FRAMES frames a mode,
# 6000 unless set; millions for a long soak), whose two runs must print the same.
#   tests/soak/soak.sh PROGRAM SOURCE_DIR [rounds=N | seconds=S]
# CI plays a short form (two rounds); a long one is `seconds=300`.
set -euo pipefail
program="$(realpath "${1:?usage: soak.sh PROGRAM SOURCE_DIR [rounds=N|seconds=S]}")"
source="$(realpath "${2:?usage: soak.sh PROGRAM SOURCE_DIR [rounds=N|seconds=S]}")"
limit="${3:-rounds=2}"
rounds=0 seconds=0
case "$limit" in
  rounds=*) rounds="${limit#rounds=}" ;;
  seconds=*) seconds="${limit#seconds=}" ;;
  *) echo "soak: $limit is neither rounds=N nor seconds=S" >&2; exit 2 ;;
esac
[[ -x /usr/bin/time ]] || { echo "soak: /usr/bin/time is missing (deps/debian-packages.txt)" >&2; exit 1; }
work="$(mktemp -d /tmp/rc-soak.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mapfile -t scenarios < <(ls "$source"/tests/playthrough/*.scenario)
# Memory may grow by this much over a scenario's first run before it counts as a leak.
slack_kib=2048

start=$SECONDS round=0 runs=0 failures=0
declare -A first_rss
while :; do
  round=$((round + 1))
  for s in "${scenarios[@]}"; do
    name="$(basename "$s" .scenario)"
    out="$work/$name.$round"
    if ! /usr/bin/time -f '%M' -o "$work/rss" "$program" --headless --scenario "$s" \
      >"$out" 2>&1; then
      echo "soak: round $round: $name failed:" >&2
      tail -3 "$out" >&2
      failures=$((failures + 1))
    fi
    rss="$(tail -1 "$work/rss")"
    runs=$((runs + 1))
    if ((round == 1)); then
      first_rss[$name]="$rss"
    else
      cmp -s "$work/$name.1" "$out" || {
        echo "soak: round $round: $name printed other output than in round 1" >&2
        diff "$work/$name.1" "$out" | head -5 >&2
        failures=$((failures + 1))
      }
      if ((rss > ${first_rss[$name]} + slack_kib)); then
        echo "soak: round $round: $name peaked at $rss KiB, ${first_rss[$name]} KiB in round 1" >&2
        failures=$((failures + 1))
      fi
      rm -f "$out"
    fi
  done
  if ((rounds > 0)); then ((round >= rounds)) && break; else ((SECONDS - start >= seconds)) && break; fi
done
# Random play from a fixed seed over each mode's first level and a farm-run level: the stick
# pushed every which way for RANDOM_FRAMES frames, played twice; the two runs must print the
# same, down to where the truck and the animals end up.
random_frames="${RANDOM_FRAMES:-6000}"
random_play() {  # mode flag, level key, scene, seed
  local flag="$1" key="$2" scene="$3" seed="$4" file="$work/random-$1.scenario" frames=0
  RANDOM="$seed"
  {
    for f in MHorse MLion MSheep MCow MDeer MDog; do echo "set $f $([[ $f == "$flag" ]] && echo 1 || echo 0)"; done
    echo "set $key 1"
    echo "load $scene"
    echo "frames 2"
    while ((frames < random_frames)); do
      local n=$((RANDOM % 90 + 10))
      echo "axis Vertical $(((RANDOM % 21) - 10))e-1"
      echo "axis Horizontal $(((RANDOM % 21) - 10))e-1"
      echo "frames $n"
      frames=$((frames + n))
    done
    echo "print /Truck"
  } >"$file"
  # A level ends (a crash, a time-up) whenever random play makes it: printing the truck of a
  # mode's environment needs its path, so the print goes on the mode's own truck.
  local mode_root
  case "$flag" in
    MHorse) mode_root=/HorseMode ;; MLion) mode_root=/LionMode ;; MSheep) mode_root=/SheepMode ;;
    MCow) mode_root=/CowMode ;; MDeer) mode_root=/DeerMode ;; MDog) mode_root=/DogMode ;; *) mode_root= ;;
  esac
  [[ "$scene" == FarmRun ]] && mode_root=
  sed -i "s|^print /Truck$|print $mode_root/Truck|" "$file"
  for run in 1 2; do
    if ! "$program" --headless --scenario "$file" >"$work/random-$flag.$run" 2>&1; then
      echo "soak: random play in $scene ($flag) failed in run $run:" >&2
      tail -3 "$work/random-$flag.$run" >&2
      failures=$((failures + 1))
      return
    fi
  done
  cmp -s "$work/random-$flag.1" "$work/random-$flag.2" || {
    echo "soak: random play in $scene ($flag) printed differently in its two runs" >&2
    failures=$((failures + 1))
  }
  runs=$((runs + 2))
}
seed=20270103
for pair in MHorse:HLevel MLion:LLevel MSheep:SLevel MCow:CLevel MDeer:DLevel MDog:DogLevel; do
  random_play "${pair%%:*}" "${pair##*:}" Gameplay "$seed"
  seed=$((seed + 1))
done
random_play FarmRun LeveNo FarmRun "$seed"

# One process playing every playthrough one after another, joined by `restart`, once and then
# three times over: both pass, and the longer one peaks no higher. The expectations that count
# events over a whole scenario are left out of the joined form, where they would count the
# other playthroughs' events too.
join_playthroughs() {  # times
  local first=1
  for ((t = 0; t < $1; ++t)); do
    for s in "${scenarios[@]}"; do
      ((first)) || echo restart
      first=0
      grep -vE '^expect (no-event|event-count) ' "$s"
      echo
    done
  done
}
declare -A joined_rss
for times in 1 3; do
  join_playthroughs "$times" >"$work/joined-$times.scenario"
  if ! /usr/bin/time -f '%M' -o "$work/rss" "$program" --headless \
    --scenario "$work/joined-$times.scenario" >"$work/joined-$times.out" 2>&1; then
    echo "soak: the playthroughs joined $times time(s) in one process failed:" >&2
    grep -E '^FAIL' "$work/joined-$times.out" | head -3 >&2
    failures=$((failures + 1))
  fi
  joined_rss[$times]="$(tail -1 "$work/rss")"
  runs=$((runs + 1))
done
if ((${joined_rss[3]} > ${joined_rss[1]} + slack_kib)); then
  echo "soak: one process peaked at ${joined_rss[3]} KiB over three passes, ${joined_rss[1]} KiB over one" >&2
  failures=$((failures + 1))
fi

((failures == 0)) || { echo "soak: $failures failures in $runs runs" >&2; exit 1; }
echo "soak: $runs runs in $round rounds, $((SECONDS - start)) s: every output identical, memory flat"

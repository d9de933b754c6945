#!/usr/bin/env bash
# A soak of the playthroughs: every playthrough scenario played ROUNDS times (or for SECONDS),
# each output compared with its first round's (a headless run is deterministic: any difference
# is a fault), and each run's peak memory compared with the first round's (it must stay flat).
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
((failures == 0)) || { echo "soak: $failures failures in $runs runs" >&2; exit 1; }
echo "soak: $runs runs in $round rounds, $((SECONDS - start)) s: every output identical, memory flat"

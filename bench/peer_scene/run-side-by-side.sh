#!/usr/bin/env bash
# Runs the peer scene in our engine and in the Godot 3 peer, in one run of one machine, and
# prints both figures and their ratio per scale: frame cost and first load.
#
#   bench/peer_scene/run-side-by-side.sh               # scales 1 10 100, 3 runs each
#   SCALES="1 10" RUNS=1 FRAMES=5000 bench/peer_scene/run-side-by-side.sh
#
# Knobs: SCALES, RUNS, FRAMES (as the peer's run.sh), PHYSICS (Godot's engines to try; the best
# one is compared), PEER (the peer's folder, default ../shared/peers/godot next to the repo),
# OURS (our program, default build-release/bench/peer_scene; built when missing).
set -euo pipefail
cd "$(dirname "$0")/../.."
REPO="$(pwd)"
SCALES="${SCALES:-1 10 100}"
RUNS="${RUNS:-3}"
FRAMES="${FRAMES:-20000}"
PHYSICS="${PHYSICS:-GodotPhysics Bullet}"
if [ -z "${PEER:-}" ]; then
  # Next to the repo; from a linked worktree, next to the main checkout.
  PEER="$REPO/../shared/peers/godot"
  if [ ! -d "$PEER" ] && common="$(git -C "$REPO" rev-parse --path-format=absolute --git-common-dir 2>/dev/null)"; then
    PEER="$(dirname "$common")/../shared/peers/godot"
  fi
fi
OURS="${OURS:-$REPO/build-release/bench/peer_scene}"

if ! command -v godot3-server >/dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "installing godot3-server" >&2
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y godot3-server >/dev/null
fi
if [ ! -x "$OURS" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target peer_scene >/dev/null
fi
[ -d "$PEER" ] || { echo "run-side-by-side: no peer folder at $PEER (set PEER)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$PEER" "$work/godot"
chmod -R u+w "$work/godot"

median() { sort -g | awk '{a[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print a[(NR+1)/2]; else printf "%.2f\n", (a[NR/2]+a[NR/2+1])/2}'; }
field() { sed -n "s/.*[ ]$1=\([^ ]*\).*/\1/p"; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for s in $SCALES; do
  for r in $(seq 1 "$RUNS"); do
    "$OURS" scale="$s" frames="$FRAMES" | tee -a "$work/ours.txt"
  done
done
for phys in $PHYSICS; do
  SCALES="$SCALES" RUNS="$RUNS" FRAMES="$FRAMES" PHYSICS="$phys" FILELOAD=0 "$work/godot/run.sh" \
    | grep '^godot frames=' | sed "s/^godot /godot physics=$phys /" | tee -a "$work/godot.txt"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
printf '| scale | ours us/frame | godot us/frame (best engine) | frame ratio | ours load ms | godot load ms | load ratio | ours peak MiB |\n'
printf '| --- | --- | --- | --- | --- | --- | --- | --- |\n'
for s in $SCALES; do
  ours_us=$(grep " scale=$s " "$work/ours.txt" | field us_per_frame | median)
  ours_ld=$(grep " scale=$s " "$work/ours.txt" | field load_ms | median)
  ours_mem=$(grep " scale=$s " "$work/ours.txt" | field peak_mib | median)
  best_us="" best_ld="" best_phys=""
  for phys in $PHYSICS; do
    us=$(grep "physics=$phys .* scale=$s " "$work/godot.txt" | field us_per_frame | median)
    ld=$(grep "physics=$phys .* scale=$s " "$work/godot.txt" | field load_ms | median)
    if [ -z "$best_us" ] || awk "BEGIN{exit !($us < $best_us)}"; then best_us=$us best_phys=$phys; fi
    if [ -z "$best_ld" ] || awk "BEGIN{exit !($ld < $best_ld)}"; then best_ld=$ld; fi
  done
  printf '| %s | %s | %s (%s) | %.1f | %s | %s | %.1f | %s |\n' "$s" "$ours_us" "$best_us" \
    "$best_phys" "$(awk "BEGIN{print $best_us / $ours_us}")" "$ours_ld" "$best_ld" \
    "$(awk "BEGIN{print $best_ld / $ours_ld}")" "$ours_mem"
done

# How the frame grows with the scene: the largest scale's frame against the smallest's.
first=$(echo "$SCALES" | tr ' ' '\n' | sed '/^$/d' | sort -g | head -1)
last=$(echo "$SCALES" | tr ' ' '\n' | sed '/^$/d' | sort -g | tail -1)
if [ "$first" != "$last" ]; then
  small=$(grep " scale=$first " "$work/ours.txt" | field us_per_frame | median)
  large=$(grep " scale=$last " "$work/ours.txt" | field us_per_frame | median)
  printf '\nours: a frame at scale %s costs %.1fx one at scale %s (the scenes differ %sx)\n' \
    "$last" "$(awk "BEGIN{print $large / $small}")" "$first" "$(awk "BEGIN{print $last / $first}")"
fi

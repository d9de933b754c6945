#!/usr/bin/env bash
# Runs the window benchmark on a private Xvfb display with Mesa's software renderer, from a
# release build, then times the whole program from start to its first drawn frame.
#   bench/run-window-bench.sh [benchmark options]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release --target window_bench ranch-courier >/dev/null

exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1200x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
read -r -t 20 -u 3 display || { echo "run-window-bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
unset WAYLAND_DISPLAY

build-release/bench/window_bench "$@"

# The program as a player starts it: process start, window, first frame on screen (and a
# small PNG written), best of five.
shot="$(mktemp --suffix=.png)"
best=""
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  build-release/ranch-courier --screenshot "$shot" --frames 1 --width 1280 --height 720 >/dev/null
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
rm -f "$shot"
echo "program start to first frame (best of 5): ${best} ms"

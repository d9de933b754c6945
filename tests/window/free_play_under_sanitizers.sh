#!/usr/bin/env bash
# A free-play game in the window, as a player has it (recorder, sound, the player's devices),
# run by the sanitizer build on a private Xvfb display: played for a few seconds, then ended
# as a desktop ends it (SIGTERM). The scripted window tests never make the free-play systems,
# so only a run like this one sees how such a game starts and ends.
#   tests/window/free_play_under_sanitizers.sh [BUILD_DIR]   (default build-asan)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-asan}"
game="$build/ranch-courier"
[[ -x "$game" ]] || { echo "free-play-under-sanitizers: $game: not built" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
read -r -t 20 -u 3 display || { echo "free-play-under-sanitizers: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
unset WAYLAND_DISPLAY
# A fresh player, so that the run neither reads nor changes anyone's progress.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" HOME="$work"
# The software GL driver is unloaded before the leak check runs, so its allocations cannot be
# told from ours (as for the window tests); every access is still checked.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1"

"$game" --root "$root" --record "$work/game.scenario" </dev/null >"$work/out" 2>"$work/err" &
pid=$!
sleep 5
kill -TERM "$pid" 2>/dev/null || true
code=0
wait "$pid" || code=$?

failed=0
if [[ "$code" -ne 0 ]]; then
  echo "free-play-under-sanitizers: the game ended with exit code $code, not 0" >&2
  failed=1
fi
if grep -qE 'ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer' "$work/err"; then
  echo "free-play-under-sanitizers: the sanitizers reported a fault" >&2
  failed=1
fi
if [[ ! -s "$work/game.scenario" ]]; then
  echo "free-play-under-sanitizers: $work/game.scenario: no recording written" >&2
  failed=1
fi
if [[ "$failed" -ne 0 ]]; then
  cat "$work/err" >&2
  exit 1
fi
echo "free-play-under-sanitizers: 5 s of free play ended cleanly"

#!/usr/bin/env bash
# Renders every screen of tests/window/screens.txt anew into tests/window/references/, on a
# private Xvfb display with Mesa's software renderer, as the window tests do. Run it after a
# deliberate change of look (or a new line in screens.txt), look at the pictures, commit them.
#   scripts/refresh-screenshots.sh            every screen
#   scripts/refresh-screenshots.sh main_menu  only the screens named
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default >/dev/null

exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1200x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
read -r -t 20 -u 3 display || { echo "refresh-screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
unset WAYLAND_DISPLAY
# A fresh player's settings and progress, as the window tests render them.
user_data="$(mktemp -d)"
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$user_data"' EXIT
export XDG_DATA_HOME="$user_data/data" XDG_CONFIG_HOME="$user_data/config"

mkdir -p tests/window/references
wanted=" $* "
while read -r name args; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  [[ $# -gt 0 && "$wanted" != *" $name "* ]] && continue
  # shellcheck disable=SC2086  # the arguments are words of screens.txt
  build/ranch-courier --screenshot "tests/window/references/$name.png" $args </dev/null >/dev/null
  echo "refresh-screenshots: tests/window/references/$name.png"
done < tests/window/screens.txt

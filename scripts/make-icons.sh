#!/usr/bin/env bash
# Renders the game's icon (the truck, from packaging/icon/Icon.json) at the sizes desktops ask
# for into packaging/icons/SIZExSIZE/ranch-courier.png, on a private Xvfb display with Mesa's
# software renderer, as the window tests render. Run it after the truck's model changes, look
# at the pictures, commit them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default >/dev/null

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
user_data="$(mktemp -d)"
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$user_data"' EXIT
read -r -t 20 -u 3 display || { echo "make-icons: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
unset WAYLAND_DISPLAY

for size in 64 128 256 512; do
  mkdir -p "packaging/icons/${size}x${size}"
  build/ranch-courier --data-dir "$user_data" --scene-dir packaging/icon --scene Icon \
    --width "$size" --height "$size" --frames 3 \
    --screenshot "packaging/icons/${size}x${size}/ranch-courier.png" </dev/null >/dev/null
  echo "make-icons: packaging/icons/${size}x${size}/ranch-courier.png"
done

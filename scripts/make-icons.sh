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

# shellcheck source=scripts/virtual-display.sh
source scripts/virtual-display.sh
start_virtual_display make-icons 1024x768

for size in 64 128 256 512; do
  mkdir -p "packaging/icons/${size}x${size}"
  build/ranch-courier --data-dir "$user_data" --scene-dir packaging/icon --scene Icon \
    --width "$size" --height "$size" --frames 3 \
    --screenshot "packaging/icons/${size}x${size}/ranch-courier.png" </dev/null >/dev/null
  echo "make-icons: packaging/icons/${size}x${size}/ranch-courier.png"
done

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

# shellcheck source=scripts/virtual-display.sh
source scripts/virtual-display.sh
start_virtual_display refresh-screenshots 1920x1200

mkdir -p tests/window/references
wanted=" $* "
while read -r name args; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  [[ $# -gt 0 && "$wanted" != *" $name "* ]] && continue
  # shellcheck disable=SC2086  # the arguments are words of screens.txt
  build/ranch-courier --screenshot "tests/window/references/$name.png" $args </dev/null >/dev/null
  echo "refresh-screenshots: tests/window/references/$name.png"
done < tests/window/screens.txt

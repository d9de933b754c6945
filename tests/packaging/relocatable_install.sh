#!/usr/bin/env bash
# `cmake --install` into a throw-away prefix, then the installed program played from another
# folder: it must find its data beside itself, with every file of the layout in place.
#   tests/packaging/relocatable_install.sh BUILD_DIR
set -euo pipefail
build="$(realpath "${1:?usage: relocatable_install.sh BUILD_DIR}")"
prefix="$(mktemp -d /tmp/rc-prefix.XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/opt/ranch" >/dev/null
for f in games/ranch-courier share/games/ranch-courier/scenes/build.json \
  share/games/ranch-courier/config/game.json share/games/ranch-courier/assets/README.md \
  share/applications/ranch-courier.desktop share/metainfo/io.ranchcourier.RanchCourier.metainfo.xml \
  share/icons/hicolor/256x256/apps/ranch-courier.png share/man/man6/ranch-courier.6.gz; do
  [[ -f "$prefix/opt/ranch/$f" ]] || { echo "relocatable install: $f is missing" >&2; exit 1; }
done
cd "$prefix"
out="$(env -u DISPLAY "$prefix/opt/ranch/games/ranch-courier" --headless --frames 30 --data-dir "$prefix/data" 2>&1)" ||
  { echo "$out" >&2; exit 1; }
grep -q '^scene Start' <<<"$out" || { echo "relocatable install: no start screen: $out" >&2; exit 1; }
echo "relocatable install: played from $prefix/opt/ranch"

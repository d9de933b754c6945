#!/usr/bin/env bash
# Installs the game's Debian package into a fresh Debian root (debootstrap), plays it there from
# another folder (120 headless frames, then horse level 1 by its playthrough), removes it and
# checks that no file of the package is left while the player's data stays.
#   tests/packaging/install_in_fresh_root.sh PACKAGE.deb
# Where no root can be made (not root, no network) it says so in one line and exits 0, unless
# RC_REQUIRE_PACKAGE_TEST=1 (CI), where that is a failure.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
deb="$(realpath "${1:?usage: install_in_fresh_root.sh PACKAGE.deb}")"
suite="${RC_PACKAGE_TEST_SUITE:-bookworm}"
mirror="${RC_PACKAGE_TEST_MIRROR:-http://deb.debian.org/debian}"

skip() {
  if [[ "${RC_REQUIRE_PACKAGE_TEST:-0}" == 1 ]]; then
    echo "package test: FAILED: $1" >&2
    exit 1
  fi
  echo "package test: skipped: $1"
  exit 0
}
if [[ "$(id -u)" != 0 ]] && command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  exec sudo -n env RC_REQUIRE_PACKAGE_TEST="${RC_REQUIRE_PACKAGE_TEST:-0}" "$0" "$deb"
fi
[[ "$(id -u)" == 0 ]] || skip "making a Debian root needs root"
if ! command -v debootstrap >/dev/null; then
  apt-get install -y debootstrap >/dev/null 2>&1 || skip "debootstrap is not installed and apt-get could not install it"
fi

root="$(mktemp -d /tmp/rc-package-root.XXXXXX)"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -5 "$root.log" >&2; rm -f "$root.log"; skip "debootstrap of $suite from $mirror failed"; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games "$@"; }

fail() {
  echo "package test: FAILED: $1" >&2
  exit 1
}
cp "$deb" "$root/tmp/"
apt_log="$root/tmp/apt.log"
quiet() { "$@" >>"$apt_log" 2>&1 || { tail -5 "$apt_log" >&2; return 1; }; }
quiet in_root apt-get update -qq || fail "apt-get update in the fresh root"
quiet in_root apt-get install -y -qq "/tmp/$(basename "$deb")" ||
  fail "apt-get install ./$(basename "$deb") in the fresh root"
mapfile -t files < <(in_root dpkg -L ranch-courier)

# Played from a folder that holds no game: the program finds its data beside itself.
mkdir -p "$root/tmp/elsewhere"
cp "$here/tests/playthrough/horse_1.scenario" "$root/tmp/elsewhere/"
in_root sh -c 'cd /tmp/elsewhere && ranch-courier --headless --frames 120' >/dev/null ||
  fail "ranch-courier --headless --frames 120"
in_root sh -c 'cd /tmp/elsewhere && ranch-courier --headless --scenario horse_1.scenario' \
  >"$root/tmp/playthrough.log" || { tail -5 "$root/tmp/playthrough.log" >&2; fail "horse level 1's playthrough"; }
[[ -d "$root/root/.local/share/ranch-courier" ]] || fail "the game kept no data in ~/.local/share/ranch-courier"

quiet in_root apt-get remove --purge -y -qq ranch-courier || fail "apt-get remove --purge"
left=()
for f in "${files[@]}"; do
  [[ -e "$root$f" && ! -d "$root$f" ]] && left+=("$f")
done
((${#left[@]} == 0)) || fail "the removal left ${left[*]}"
[[ -d "$root/root/.local/share/ranch-courier" ]] || fail "the removal took the player's data"
echo "package test: installed, played 120 frames and horse level 1, removed with nothing left"

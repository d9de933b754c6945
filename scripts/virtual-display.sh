# Sourced by the scripts that render in the game's window: starts a private Xvfb display with
# Mesa's software renderer, as the window tests render, and a fresh player's settings folder,
# both gone when the script exits. Usage: start_virtual_display SCRIPT_NAME SCREEN_SIZE
start_virtual_display() {
  local who="$1" size="$2"
  exec 3< <(Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp -noreset 2>/dev/null)
  xvfb_pid=$!
  user_data="$(mktemp -d)"
  trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$user_data"' EXIT
  read -r -t 20 -u 3 display || { echo "$who: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$display" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
  export XDG_DATA_HOME="$user_data/data" XDG_CONFIG_HOME="$user_data/config"
  unset WAYLAND_DISPLAY
}

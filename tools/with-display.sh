#!/usr/bin/env bash
# Runs a command with a display: the current one when there is one, otherwise a private
# Xvfb server (and a private session bus) that is stopped when the command ends.
set -euo pipefail

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$@"
fi

for n in $(seq 90 130); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
    display=":$n"
    break
  fi
done
: "${display:?no free display number for Xvfb}"

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  [[ -e /tmp/.X11-unix/X${display#:} ]] && break
  sleep 0.1
done

export DISPLAY="$display"
export LIBGL_ALWAYS_SOFTWARE=1
export NO_AT_BRIDGE=1
if command -v dbus-run-session >/dev/null 2>&1 && [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
  dbus-run-session -- "$@" 2> >(grep --line-buffered -v "^dbus-daemon\[" >&2)
else
  "$@"
fi

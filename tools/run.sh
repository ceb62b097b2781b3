#!/usr/bin/env bash
# Sets everything up and runs the game: a window when there is a display, otherwise one level played
# headless by the autopilot, printing what happens. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh release
game=build/release/app/ironhold
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi
if [ -f assets/scenes/Level.json ]; then
  exec "$game" --headless --autoplay --scene Level --seconds 300 "$@"
fi
exec "$game" --headless --seconds 10 "$@"

#!/usr/bin/env bash
# Sets everything up and runs the game: a window when there is a display, otherwise ten minutes of game
# time played headless by the autopilot from the boot screen (consent, menu, level after level), printing
# what happens. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh release
game=build/release/app/ironhold
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi
exec "$game" --headless --autoplay --seconds 600 "$@"

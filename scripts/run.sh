#!/usr/bin/env bash
# Builds the plotter and starts it; under Xvfb when there is no display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELVO_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exe="$build/bin/ZelvoC"
if [ ! -x "$exe" ]; then
  echo "The plotter program ZelvoC is not built yet: this repository holds its libraries and tests so far." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" "$@"
fi
exec "$exe" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the plotter ZelvoC with
# the given arguments; on a private X server (xvfb-run) when there is no display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELVO_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
ZELVO_BUILD_DIR="$build" "$root/scripts/build.sh"
exe="$build/bin/ZelvoC"
if [ ! -x "$exe" ]; then
  echo "The build did not make $exe." >&2
  exit 1
fi
# Started in its own folder, as from a desktop shortcut: the folders that default
# to the working directory (user plots) land beside the program, not here.
cd "$(dirname "$exe")"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" "$@"
fi
exec "$exe" "$@"

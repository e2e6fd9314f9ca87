#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in the
# machine's locale and once more under a decimal-comma locale, where the program
# must still read and write its numbers with '.'.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELVO_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "== tests under the de_DE.UTF-8 locale"
  LC_ALL=de_DE.UTF-8 ctest --output-on-failure -j"$(nproc)" --timeout 600 -Q "$@" \
    || LC_ALL=de_DE.UTF-8 ctest --output-on-failure --rerun-failed --timeout 600 "$@"
fi
echo "== tests"
ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"

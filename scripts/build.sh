#!/usr/bin/env bash
# Configures and builds everything into build/ (or $ZELVO_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELVO_BUILD_DIR:-$root/build}"
# A clone in another folder finds what any clone compiled in the compiler cache:
# paths inside the tree are hashed relative to it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVO_WERROR=ON "$@" >/dev/null
cmake --build "$build" -- -j"$(nproc)"

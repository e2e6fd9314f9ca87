#!/usr/bin/env bash
# Builds the tests under AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (or $ZELVO_SANITIZE_BUILD_DIR) and runs every test but those
# that drive the whole program on X servers, once, in the machine's locale. Any
# report fails its test.
#
#   scripts/sanitize.sh [--ci] [ctest arguments]
#
# --ci builds and runs only the test programs that CI has the time for: those of
# the positions, the projections, the tracks with their pictures and the routes,
# the path every plotted point takes, the streams files are read through, and
# the platform's (window placement among them).
# The checks make a build half as dear again and each test's process three
# times as dear; the rest would not fit in CI's hour on two processors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELVO_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
ci_programs=(Vector2DTests UtilityTests BinaryStreamTests PresLibTests TrackerTests RouteManagerTests
  platformTests platformGuiTests)
targets=()
select=(-LE '^program$')
if [ "${1:-}" = "--ci" ]; then
  shift
  targets=(--target "${ci_programs[@]}")
  select=(-L "^($(IFS='|'; echo "${ci_programs[*]}"))\$")
fi

"$root/scripts/deps.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# -O1 compiles in two thirds of the time of -O2 under the checks and still
# finds what they look for; line tables are all the reports need. Out-of-range
# conversions of doubles to integers are undefined too, but GCC's "undefined"
# leaves them out.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
  -DZELVO_SANITIZE="address,undefined,float-cast-overflow" -DZELVO_WERROR=ON \
  -DZELVO_BUILD_BENCH=OFF -DZELVO_BUILD_PROGRAM_TESTS=OFF >/dev/null
cmake --build "$build" "${targets[@]}" -- -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$build"
echo "== tests under the address and undefined-behaviour checks"
exec ctest --output-on-failure -j"$(nproc)" --timeout 900 "${select[@]}" "$@"

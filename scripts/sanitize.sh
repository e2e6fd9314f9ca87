#!/usr/bin/env bash
# Builds the program under AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (or $ZELVO_SANITIZE_BUILD_DIR) and runs every test but those
# that drive the whole program on X servers under them, each test program as
# one process, its cases shuffled, under a decimal-comma locale where the
# machine has one (the program must still read and write its numbers with
# '.'). Any report fails its test.
#
#   scripts/sanitize.sh [ctest arguments]
#
# The program's code is checked; the tests' own code is built unchecked and
# unoptimised, as it compiles in a third of the time: so the pass fits in CI's
# hour on two processors beside the normal build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELVO_SANITIZE_BUILD_DIR:-$root/build-sanitize}"

"$root/scripts/deps.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# -O1 compiles in two thirds of the time of -O2 under the checks and still
# finds what they look for; line tables are all the reports need. Out-of-range
# conversions of doubles to integers are undefined too, but GCC's "undefined"
# leaves them out.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
  -DZELVO_SANITIZE="address,undefined,float-cast-overflow" -DZELVO_SANITIZE_TEST_CODE=OFF \
  -DZELVO_TEST_WHOLE_PROGRAMS=ON -DZELVO_WERROR=ON \
  -DZELVO_BUILD_BENCH=OFF -DZELVO_BUILD_PROGRAM_TESTS=OFF >/dev/null
cmake --build "$build" -- -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
# The cases in a shuffled order, by the seed scripts/test.sh chose or a new one.
export GTEST_SHUFFLE=1
export GTEST_RANDOM_SEED="${GTEST_RANDOM_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}"
export ASAN_OPTIONS="check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  export LC_ALL=de_DE.UTF-8
fi
cd "$build"
echo "== tests under the address and undefined-behaviour checks${LC_ALL:+ and the $LC_ALL locale}," \
  "cases shuffled by seed $GTEST_RANDOM_SEED"
if ! ctest --output-on-failure -j"$(nproc)" --timeout 1800 -LE '^program$' "$@"; then
  echo "== failed with the cases shuffled by seed $GTEST_RANDOM_SEED; to run the same orders again:" \
    "GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED bash scripts/sanitize.sh" >&2
  exit 1
fi

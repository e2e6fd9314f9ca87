#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, each test
# program as one process but the whole program's cases, each in its own; then
# every test but the whole program's once more under the address and
# undefined-behaviour checks (scripts/sanitize.sh). To run cases one by one,
# configure the build with -DZELVO_TEST_WHOLE_PROGRAMS=OFF. The tests of the whole
# program run twice: once in the machine's locale and once more under a
# decimal-comma locale, where the program must still read and write its
# numbers with '.' (the owned windows on desktops other than openbox in the
# machine's locale only); the checked pass runs the other tests under that
# locale. A test that fails in any pass fails the run: failures are not run
# again. The cases of each program run in a shuffled order (below).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELVO_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
# Each test program runs as one process: starting one for each case took most
# of the run.
"$root/scripts/build.sh" -DZELVO_TEST_WHOLE_PROGRAMS=ON
export QT_QPA_PLATFORM=offscreen
# Every test program runs its cases in an order shuffled by one seed for the
# whole run, a new one each run unless GTEST_RANDOM_SEED names it: a case that
# needs what an earlier case left fails here, not on a user's machine. The seed
# is printed here, by each program and at a failure; the same seed gives the
# same orders again.
export GTEST_SHUFFLE=1
export GTEST_RANDOM_SEED="${GTEST_RANDOM_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}"
echo "== cases in shuffled order, seed $GTEST_RANDOM_SEED"
cd "$build"
status=0
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "== tests of the whole program under the de_DE.UTF-8 locale"
  # The owned windows under the desktops other than openbox vary the window
  # manager, not the numbers: they run in the machine's locale only.
  LC_ALL=de_DE.UTF-8 ctest --output-on-failure -j"$(nproc)" --timeout 600 -L '^program$' \
    -E '^Desktops/.*/(Mutter|Metacity|Xfwm|KWin|I3|Twm|Fluxbox|Jwm|Herbstluftwm|Spectrwm|Awesome|IceWM|Sway) ' \
    "$@" || status=1
fi
echo "== tests"
ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@" || status=1
"$root/scripts/sanitize.sh" "$@" || status=1
if [ "$status" -ne 0 ]; then
  echo "== failed with the cases shuffled by seed $GTEST_RANDOM_SEED; to run the same orders again:" \
    "GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED bash scripts/test.sh" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Builds the tests of the code that works on more than one thread under
# ThreadSanitizer into build-threads/ (or $ZELVO_THREADS_BUILD_DIR) and runs
# them once. Reports with Qt's own code on both sides are suppressed by name in
# scripts/sanitize/threads.supp. Arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZELVO_THREADS_BUILD_DIR:-$root/build-threads}"
# The track pictures and the track layer, the track sync of the store, window
# placement with its threads, the parallel tasks.
programs=(TrackerTests TrackerChartViewTests FastPlotTests platformTests platformGuiTests UtilityTests)
"$root/scripts/deps.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
  -DZELVO_SANITIZE=thread -DZELVO_WERROR=ON -DZELVO_BUILD_BENCH=OFF -DZELVO_BUILD_PROGRAM_TESTS=OFF >/dev/null
cmake --build "$build" --target "${programs[@]}" -- -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
# The crash handler gathers its report (the stack, the callback's text) with
# calls a signal handler should not make, knowingly: the process ends anyway,
# and a report is worth the risk. It is the program's only handler that does.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0:suppressions=$root/scripts/sanitize/threads.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
cd "$build"
labels="$(IFS='|'; echo "${programs[*]}")"
exec ctest --output-on-failure -j"$(nproc)" --timeout 900 -L "^($labels)\$" "$@"

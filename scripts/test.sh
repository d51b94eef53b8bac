#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the release build (build/),
# then every unit and end-to-end test again under AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan/), then the thread-safety tests under ThreadSanitizer (build-tsan/), the fuzz
# targets over their seeds (build-fuzz/), and last the Windows program under Wine
# (build-mingw/, scripts/test-windows.sh).
#
#   scripts/test.sh           everything (what CI runs)
#   scripts/test.sh --quick   the release build and its tests only, for everyday work
#
# The tests mostly wait (on sockets, time-outs, pauses between pages), so while one stage's
# tests run, the next trees build in the background at the lowest CPU priority; the tests
# keep the processor whenever they want it. A background build's output goes to
# build-logs/<tree>.log and is shown when the build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

started=$(date +%s)
last=$started
# Each stage line tells how long the stage before it took.
stamp() {
  local now
  now=$(date +%s)
  printf '== %s (+%d:%02d) %s\n' "$(date +%T)" $(((now - last) / 60)) $(((now - last) % 60)) "$*"
  last=$now
}

scripts/install-deps.sh
stamp "release build"
scripts/build.sh
stamp "release tests"
if [ "$quick" = 1 ]; then
  (cd build && ctest --output-on-failure -j2 --timeout 900)
  stamp "release tests passed"
  exit 0
fi

logs=$root/build-logs
mkdir -p "$logs"
# Each background build is a process group of its own, ended whole when this script ends early.
set -m
background_groups=()
reports=""
end_background() {
  for g in "${background_groups[@]}"; do kill -- "-$g" 2>/dev/null || true; done
  [ -z "$reports" ] || rm -rf "$reports"
}
trap end_background EXIT

# build_in_background NAME FUNCTION: runs FUNCTION at nice 19, its output in build-logs/NAME.log.
build_in_background() {
  local name=$1
  shift
  (renice -n 19 -p "$BASHPID" >/dev/null || true; "$@") >"$logs/$name.log" 2>&1 &
  declare -g "pid_$name=$!"
  background_groups+=("$!")
}
# wait_for_build NAME: waits for it; shows its log and stops when it failed.
wait_for_build() {
  local pid_var="pid_$1"
  if ! wait "${!pid_var}"; then
    cat "$logs/$1.log" >&2
    echo "the $1 build failed (log: build-logs/$1.log)" >&2
    exit 1
  fi
}

asan_build() {
  cmake --preset asan >/dev/null
  cmake --build build-asan -j"$(nproc)"
}
# ThreadSanitizer runs the tests where threads meet: the run log's lines from many threads,
# the configuration replaced while others read it, file claims racing for one video, the
# workers of one crawl with their retries and the hosts' shared hold-backs, the window's
# hand-over of worker lines, the crawls' reports to the status bar and stop requests, automatic
# proxy answers shared by requests, a login check handed back to its dialog or stopped with it.
# tests/CMakeLists.txt lists the files that hold them.
tsan_tests='RunLog\.Concurrent|ReplacementIsWholeWhileOtherThreadsRead|FileClaim\.ThreadsRacing|PageWorkers\.|RetryPolicy\.Holds|ConcurrentWritersLoseNothing|AutomaticProxy\.|LoginCheckWorker\.'
tsan_build() {
  cmake --preset tsan >/dev/null
  local targets=(ksdl_unit_tests)
  if grep -q '^KSDL_BUILD_GUI:BOOL=ON' build-tsan/CMakeCache.txt; then
    targets+=(ksdl_gui_log_view_widget_test ksdl_gui_window_crawl_test ksdl_gui_window_controls_test
              ksdl_gui_transfer_status_bar_test ksdl_gui_settings_dialog_test)
  fi
  cmake --build build-tsan -j"$(nproc)" --target "${targets[@]}"
}
# The sanitizer and fuzz trees one after the other, so that at most nproc compilers run.
later_builds() {
  tsan_build
  FUZZ_BUILD_ONLY=1 scripts/fuzz.sh
}

build_in_background asan asan_build
(cd build && ctest --output-on-failure -j2 --timeout 900)
stamp "ASan + UBSan build (the rest of it)"
wait_for_build asan

# ASan + UBSan. Any report ends the process that made it. Leak checking stays on: the core
# frees what it takes, and Qt on the offscreen platform leaves nothing unreachable either.
# ASan's reports also go to files, so that a report from a process whose output or exit
# status a test does not look at still fails the run; UBSan's go to standard error, where
# the end-to-end harness looks for them.
build_in_background later later_builds
reports=$(mktemp -d)
stamp "ASan + UBSan tests"
(cd build-asan && ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:log_path=$reports/asan" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  ctest --output-on-failure -j2 --timeout 900)
if compgen -G "$reports/*" >/dev/null; then
  echo "Sanitizer reports:" >&2
  cat "$reports"/* >&2
  exit 1
fi

stamp "TSan and fuzz builds (the rest of them)"
wait_for_build later
stamp "TSan tests"
if grep -q '^KSDL_BUILD_GUI:BOOL=ON' build-tsan/CMakeCache.txt; then
  tsan_tests+='|gui\.log_view_widget|gui\.window_crawl|gui\.window_controls|gui\.transfer_status_bar|gui\.settings_dialog'
fi
# Qt is not built with TSan (see tests/tsan.supp); the window test starts its fake service
# with fork and exec, which TSan allows once told to.
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$root/tests/tsan.supp" \
  ctest --output-on-failure --timeout 900 -R "$tsan_tests")

# The fuzz targets, built with clang and run once over their seeds: they keep building as
# the code changes, and every seed (regression inputs included) still passes. Fuzzing
# itself is scripts/fuzz.sh, too slow for every run.
stamp "fuzz targets over their seeds"
FUZZ_SEEDS_ONLY=1 scripts/fuzz.sh

# The Windows program: cross-built with MinGW-w64 and tested under Wine, then its ZIP. About
# 10 minutes from cold on a quiet 2-core machine, half of it the libraries for Windows, which
# are cached after that.
# KSDL_WINDOWS_STAGE=0 leaves it out.
if [ "${KSDL_WINDOWS_STAGE:-1}" != 0 ]; then
  stamp "Windows build and tests under Wine"
  scripts/test-windows.sh
fi

stamp "all tests passed"
total=$(($(date +%s) - started))
printf 'total %d:%02d\n' $((total / 60)) $((total % 60))

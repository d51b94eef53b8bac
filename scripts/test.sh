#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the release build (build/),
# then every unit and end-to-end test again under AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan/), then the thread-safety tests under ThreadSanitizer (build-tsan/), and last
# the fuzz targets over their seeds (build-fuzz/). About half an hour from cold on 2 cores.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
stamp() { echo "== $(date +%T) $*"; }

scripts/install-deps.sh
stamp "release build"
scripts/build.sh
stamp "release tests"
(cd build && ctest --output-on-failure -j2 --timeout 900)

# ASan + UBSan. Any report ends the process that made it. Leak checking stays on: the core
# frees what it takes, and Qt on the offscreen platform leaves nothing unreachable either.
# ASan's reports also go to files, so that a report from a process whose output or exit
# status a test does not look at still fails the run; UBSan's go to standard error, where
# the end-to-end harness looks for them.
stamp "ASan + UBSan build"
cmake --preset asan >/dev/null
cmake --build build-asan -j"$(nproc)"
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
stamp "ASan + UBSan tests"
(cd build-asan && ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:log_path=$reports/asan" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  ctest --output-on-failure -j2 --timeout 900)
if compgen -G "$reports/*" >/dev/null; then
  echo "Sanitizer reports:" >&2
  cat "$reports"/* >&2
  exit 1
fi

# ThreadSanitizer: the tests where threads meet, the run log's lines from many threads, the
# configuration replaced while others read it, and the window's hand-over of worker lines.
stamp "TSan build"
cmake --preset tsan >/dev/null
tsan_targets=(ksdl_unit_tests)
tsan_tests='RunLog\.Concurrent|ReplacementIsWholeWhileOtherThreadsRead|FileLock\.ThreadsRacing'
if grep -q '^KSDL_BUILD_GUI:BOOL=ON' build-tsan/CMakeCache.txt; then
  tsan_targets+=(ksdl_gui_log_view_widget_test ksdl_gui_window_crawl_test)
  tsan_tests+='|gui\.log_view_widget|gui\.window_crawl'
fi
cmake --build build-tsan -j"$(nproc)" --target "${tsan_targets[@]}"
stamp "TSan tests"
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
# 22 minutes from cold; the libraries for Windows are cached after that (about 12).
stamp "Windows build and tests under Wine"
scripts/test-windows.sh

stamp "all tests passed"

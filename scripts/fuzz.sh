#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang++-14 (ASan + UBSan, preset "fuzz") into
# build-fuzz/ and runs each one for a fixed number of executions, starting from the seeds in
# fuzz/corpus/<target>/. Prints executions, speed and findings per target; exits 1 when any
# target found something. A finding is kept in build-fuzz/findings/<target>/; replay it with
#   build-fuzz/fuzz/fuzz_<target> build-fuzz/findings/<target>/<file>
#
# Usage: scripts/fuzz.sh [target...]
#   FUZZ_RUNS         executions per target (default 1000000)
#   FUZZ_MAX_SECONDS  time cap per target (default 1800)
#   FUZZ_BUILD_ONLY=1 only build the targets
#   FUZZ_SEEDS_ONLY=1 build, then run each target once over its seeds and stop (a quick check
#                     that the targets build and every seed, regression inputs included, passes)
# Not part of scripts/test.sh: a full run takes several minutes per target.
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(title template config_yaml feed_page request_body content_length
  cookies_txt follow_list proxy_list profiles_ini cookie_json)
targets=("${all_targets[@]}")
[ $# -gt 0 ] && targets=("$@")
RUNS=${FUZZ_RUNS:-1000000}
MAX_SECONDS=${FUZZ_MAX_SECONDS:-1800}

command -v clang++-14 >/dev/null || { echo "fuzz.sh: clang++-14 is needed" >&2; exit 2; }
if ! compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  echo "Installing libFuzzer's runtime (libclang-rt-14-dev)"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends libclang-rt-14-dev
fi

cmake --preset fuzz >/dev/null
goals=("${targets[@]/#/fuzz_}")
[ $# -eq 0 ] && goals=(fuzz_targets)
cmake --build build-fuzz -j"$(nproc)" --target "${goals[@]}"
[ "${FUZZ_BUILD_ONLY:-0}" = 1 ] && exit 0
if [ "${FUZZ_SEEDS_ONLY:-0}" = 1 ]; then
  for t in "${targets[@]}"; do
    "build-fuzz/fuzz/fuzz_$t" fuzz/corpus/"$t"/* >"build-fuzz/seeds-$t.log" 2>&1 ||
      { cat "build-fuzz/seeds-$t.log" >&2; echo "fuzz_$t failed on a seed" >&2; exit 1; }
    echo "fuzz_$t: $(ls fuzz/corpus/"$t" | wc -l) seeds pass"
  done
  exit 0
fi

dict_of() {
  case $1 in
    config_yaml) echo fuzz/dict/yaml.dict ;;
    feed_page | request_body | cookie_json) echo fuzz/dict/json.dict ;;
  esac
}

status=0
summary=()
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t findings=build-fuzz/findings/$t log=build-fuzz/logs/$t.log
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  dict=$(dict_of "$t")
  started=$(date +%s)
  set +e
  "build-fuzz/fuzz/fuzz_$t" -runs="$RUNS" -max_total_time="$MAX_SECONDS" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" ${dict:+-dict="$dict"} "$work" "fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  seconds=$(($(date +%s) - started))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  line=$(printf "%-15s %10s executions  %6s/s  %5ss  findings: %s" "$t" "${execs:-?}" "${speed:-?}" "$seconds" "$found")
  echo "$line"
  summary+=("$line")
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ] || [ "${execs:-0}" -lt "$RUNS" ]; then
    status=1
    echo "  -> see $log" >&2
  fi
done

echo
echo "Fuzzing summary (${RUNS} executions asked per target):"
printf '  %s\n' "${summary[@]}"
exit $status

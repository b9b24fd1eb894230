#!/usr/bin/env bash
# Installs what is missing (the project's packages, and clang's libFuzzer
# runtime, which only this build links), builds the fuzz targets with clang
# and libFuzzer in build-fuzz/ and fuzzes each for the given minutes (10 by
# default), three targets at a time, at low priority. Each run starts from the
# target's corpus in the repository and keeps what it adds in
# build-fuzz/corpus/<target>; an input that crashes, leaks or runs longer than
# 10 s leaves itself in build-fuzz/artifacts/ and fails the run. Afterwards the
# new inputs that reach code the repository's corpus does not are merged into
# tests/fuzz/<target>/corpus (libFuzzer's -merge=1, which adds the fewest
# inputs that cover it). Prints each target's executions, coverage and merged
# inputs.
# Usage: tools/fuzz.sh [minutes] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1-10}"
shift || true
# libFuzzer's -max_total_time=0 means no limit: a run of 0 minutes would
# never end.
if ! [[ "$minutes" =~ ^[0-9]{1,6}$ ]] || [ $((10#$minutes)) -lt 1 ]; then
  echo "usage: $0 [minutes] [target...]: the minutes are a whole number from 1 to 999999, not '$minutes'" >&2
  exit 2
fi
minutes=$((10#$minutes))
tools/install-deps.sh
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' |
  clang++ -fsanitize=fuzzer,address -x c++ - -o /dev/null 2>/dev/null; then
  tools/install-deps.sh libclang-rt-dev
fi
# Absolute paths: a target may work in a folder of its own.
source="$PWD"
dir="$PWD/build-fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in tests/fuzz/*/; do
    [ -d "$folder/corpus" ] && targets+=("$(basename "$folder")")
  done
fi
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENABLE_FUZZING=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" -j3 --target "${targets[@]/%/_fuzz}"
mkdir -p "$dir/artifacts" "$dir/logs"
# A hang is an input that runs longer than this.
timeout=10
export LSAN_OPTIONS="suppressions=$source/tests/fuzz/lsan.supp"
# Options of one target's runs.
options() {
  case "$1" in
    # Each input opens and saves a file through the window, which leaves
    # allocations that libFuzzer takes for a possible leak: LeakSanitizer then
    # scanned the whole heap after nearly every input, and the run went
    # several times slower. Without that scan a leak still fails the run at
    # its end, and the corpus replay of the sanitizer build checks for leaks.
    console_config_file) echo -detect_leaks=0 ;;
  esac
}
run() {
  local target="$1"
  local corpus="$source/tests/fuzz/$target/corpus"
  local extra
  read -ra extra <<<"$(options "$target")"
  mkdir -p "$dir/corpus/$target"
  nice -n 10 "$dir/bin/${target}_fuzz" "$dir/corpus/$target" "$corpus" "${extra[@]}" \
    -dict="$source/tests/fuzz/$target/$target.dict" -max_total_time=$((minutes * 60)) -timeout=$timeout \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-" >"$dir/logs/$target.log" 2>&1 || true
  local before
  before=$(find "$corpus" -type f | wc -l)
  nice -n 10 "$dir/bin/${target}_fuzz" -merge=1 -timeout=$timeout "$corpus" "$dir/corpus/$target" \
    >"$dir/logs/$target.merge.log" 2>&1 || echo "merge failed" >>"$dir/logs/$target.merge.log"
  echo $(($(find "$corpus" -type f | wc -l) - before)) >"$dir/logs/$target.merged"
}
running=0
for target in "${targets[@]}"; do
  run "$target" &
  running=$((running + 1))
  if [ "$running" -ge 3 ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
# The folders of target processes that ended without their destructors (a
# crash, a leak report).
cmake -P tests/checks/SweepRuntimeFolders.cmake >/dev/null
status=0
printf '%-22s %12s %8s %8s %8s %7s  %s\n' target executions exec/s cov ft merged result
for target in "${targets[@]}"; do
  log="$dir/logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  merged=$(cat "$dir/logs/$target.merged" 2>/dev/null || echo '?')
  result=ok
  if grep -qE '^==[0-9]+== ?ERROR|^SUMMARY: |check failed|deadly signal' "$log"; then
    result="FAILED (see $log)"
    status=1
  elif grep -q '^merge failed' "$dir/logs/$target.merge.log"; then
    result="MERGE FAILED (see $dir/logs/$target.merge.log)"
    status=1
  fi
  printf '%-22s %12s %8s %8s %8s %7s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "$merged" "$result"
done
exit $status

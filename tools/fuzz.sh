#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build-fuzz/ and fuzzes
# each for the given minutes (10 by default), three targets at a time, at low
# priority. Each run starts from the target's corpus in the repository and
# keeps what it adds in build-fuzz/corpus/<target>; a crash leaves its input
# in build-fuzz/artifacts/. Prints each target's executions and coverage.
# Usage: tools/fuzz.sh [minutes] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-10}"
shift || true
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
run() {
  local target="$1"
  mkdir -p "$dir/corpus/$target"
  LSAN_OPTIONS="suppressions=$source/tests/fuzz/lsan.supp" nice -n 10 "$dir/bin/${target}_fuzz" "$dir/corpus/$target" "$source/tests/fuzz/$target/corpus" \
    -dict="$source/tests/fuzz/$target/$target.dict" -max_total_time=$((minutes * 60)) -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$target-" >"$dir/logs/$target.log" 2>&1 || true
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
status=0
printf '%-22s %12s %8s %8s %8s  %s\n' target executions exec/s cov ft result
for target in "${targets[@]}"; do
  log="$dir/logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  result=ok
  if grep -qE '^==[0-9]+==ERROR|^SUMMARY: |check failed|deadly signal' "$log"; then
    result="FAILED (see $log)"
    status=1
  fi
  printf '%-22s %12s %8s %8s %8s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit $status

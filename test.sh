#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once in a normal
# build with warnings as errors, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. In each build ctest runs every test in a process
# of its own and every test program once more as one process
# (<program>.AllInOneProcess; the console's in two and the loader's in five,
# by suite). Last, everything is built once more with clang, warnings as
# errors.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
# One way of writing: the tree stays as clang-format leaves it.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
jobs="$(nproc)"
# Every test owns its names; the window tests run against emulated devices
# that answer in real time while the programs' clocks are sped up, so half
# the cores run tests and the devices keep a core of their own. A failing
# test is not run again: a test that needs a second run is a fault to find.
test_jobs=$(( jobs > 1 ? jobs / 2 : 1 ))
for variant in normal sanitize; do
  dir="build-tests-$variant"
  sanitize=OFF
  [ "$variant" = sanitize ] && sanitize=ON
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DWARNINGS_AS_ERRORS=ON -DENABLE_SANITIZERS="$sanitize" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j"$test_jobs"
done
# clang warns where GCC does not (a format string no printf check sees, an
# unused constant). The same sources already ran their tests twice above, so
# this build only compiles: programs, tests, benchmarks and fuzz targets.
cmake -S . -B build-tests-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DWARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-tests-clang -j"$jobs"

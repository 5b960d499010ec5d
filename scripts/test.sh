#!/usr/bin/env bash
# Builds and runs every test: the formatting check, the debug build, the
# program alone without the test libraries, the Debian package (the Release
# build with its tests, lintian, the installed files validated), then the same
# tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the page in headless Chromium, then a fuzzing run
# of the picture reader and the script parser (a fixed number of inputs from a
# fixed seed) and the soak runs. No test depends on chance, and none waits a
# fixed time for something to happen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

echo "== formatting"
scripts/check_format.sh

echo "== debug build and tests"
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$jobs"
ctest --preset dev -j"$jobs"

echo "== the DOS program on DOSBox, against the debug build's headless host"
cmake --preset dos >/dev/null
cmake --build --preset dos -j"$jobs"
time /usr/bin/python3 tests/dos/dosbox_test.py build/dos build/dev/testmanette build/dos/dosbox-test

echo "== the program alone, configured without GoogleTest and Google Benchmark"
# What a user with only the run packages gets: the program, and a line saying
# why the tests and benchmarks are left out. Only the launcher is built, with
# no optimisation: it is built again, optimised, in the package.
cmake -S . -B build/lean -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >build/lean.log
for line in "GoogleTest not found: the tests are not built" \
    "Google Benchmark not found: the benchmarks are not built"; do
    grep -qxF -- "-- $line" build/lean.log || { echo "the configure did not say: $line" >&2; exit 1; }
done
cmake --build build/lean -j"$jobs" --target testmanette
build/lean/testmanette --version

echo "== package: the Release build as Debian makes it, its tests, lintian, the installed files"
time packaging/check_package.sh build/deb

echo "== sanitizer build and tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
ctest --preset asan -j"$jobs"

echo "== web page"
# The page built with emscripten, in headless Chromium, against the packaged launcher's headless shots.
cmake --preset web -DTM_NATIVE_LAUNCHER="$PWD/build/deb/root/usr/bin/testmanette" >/dev/null
cmake --build --preset web -j"$jobs"
ctest --preset web -j"$jobs"

if [ -x fuzz/run.sh ]; then
    echo "== fuzzing: a fixed number of runs of each target, from a fixed seed"
    fuzz/run.sh
fi

echo "== soak runs: a shorter one under the sanitizers, an hour of virtual time in the debug build"
scripts/soak.sh build/asan/testmanette 50000
scripts/soak.sh build/dev/testmanette 252000 2

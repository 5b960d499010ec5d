#!/usr/bin/env bash
# Builds and runs every test: the formatting check, the debug build, the plain
# Release build a user makes and its package (installed, validated, made into
# a .deb), then the same tests under AddressSanitizer and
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

echo "== plain Release build (as a user configures it), warnings as errors, and tests"
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=Release -DTM_WERROR=ON >/dev/null
cmake --build build/plain -j"$jobs"
ctest --test-dir build/plain --output-on-failure -j"$jobs"

echo "== package"
# The plain build's: cmake --install into a staging folder, the validators, the .deb.
time packaging/check_package.sh build/plain

echo "== sanitizer build and tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
ctest --preset asan -j"$jobs"

echo "== web page"
# The page built with emscripten, in headless Chromium, against the plain build's headless shots.
cmake --preset web -DTM_NATIVE_LAUNCHER="$PWD/build/plain/testmanette" >/dev/null
cmake --build --preset web -j"$jobs"
ctest --preset web -j"$jobs"

if [ -x fuzz/run.sh ]; then
    echo "== fuzzing: a fixed number of runs of each target, from a fixed seed"
    fuzz/run.sh
fi

echo "== soak runs: a shorter one under the sanitizers, an hour of virtual time in the debug build"
scripts/soak.sh build/asan/testmanette 50000
scripts/soak.sh build/dev/testmanette 252000 2

#!/bin/sh
# Configures and builds into build/ (or $TOLLIVANT_BUILD_DIR), benchmarks included, on
# $TOLLIVANT_JOBS jobs (all processors unless told). Arguments are passed on to CMake's
# configure step (e.g. -DCMAKE_CXX_FLAGS=...).
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLLIVANT_BUILD_DIR:-$here/build}
jobs=${TOLLIVANT_JOBS:-$(nproc)}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLLIVANT_BENCH=ON \
    "$@" >/dev/null
cmake --build "$build" -j "$jobs"

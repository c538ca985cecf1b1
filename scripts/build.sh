#!/bin/sh
# Configures and builds into build/ (or $TOLLIVANT_BUILD_DIR).
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLLIVANT_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

#!/bin/sh
# Installs what is missing, builds and runs the whole test suite offscreen, then runs the tests
# that touch storage once more on a throwaway PostgreSQL server. Arguments are passed on to CTest.
#   scripts/test.sh --sanitize [ctest arguments]
# builds with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of its own
# (build-sanitize/, or $TOLLIVANT_SANITIZE_DIR) and runs the suite there; any fault they find
# ends the test that met it. Leak reports are off unless ASAN_OPTIONS asks for them: Qt keeps
# some of its own objects until the process ends.
set -e
flags=""
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${TOLLIVANT_JOBS:-$(nproc)}
"$here/scripts/install-deps.sh"
if [ "$1" = "--sanitize" ]; then
    shift
    flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    build=${TOLLIVANT_SANITIZE_DIR:-$here/build-sanitize}
    TOLLIVANT_BUILD_DIR=$build "$here/scripts/build.sh" "-DCMAKE_C_FLAGS=$flags" \
        "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
else
    build=${TOLLIVANT_BUILD_DIR:-$here/build}
    "$here/scripts/build.sh"
fi
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "$@"
if [ -z "$flags" ] && [ -z "${TOLLIVANT_SKIP_SERVER_TESTS:-}" ]; then
    TOLLIVANT_BUILD_DIR=$build sh "$here/scripts/test-postgres.sh" -j "$jobs" "$@"
fi

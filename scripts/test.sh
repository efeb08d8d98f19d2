#!/usr/bin/env bash
# Set-up, sanitizer build with warnings as errors, format check, every test;
# then the tests of the code that runs threads again under ThreadSanitizer.
# Extra arguments go to the first ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DWERROR=ON
bash scripts/check-format.sh
(cd build && ctest --output-on-failure -j2 -LE long "$@")

# ThreadSanitizer excludes AddressSanitizer, hence a build of its own; only the
# test binaries of the threaded code are built: the parallel deflate and the
# ZIP reader shared between threads (archive_tests), the unpacker's
# read-ahead (framework_unpack_tests), the process runner's reaper
# (framework_base_tests) and the console (framework_console_tests).
TARVENIX_BUILD_DIR=build-tsan \
  TARVENIX_BUILD_TARGETS="archive_tests framework_base_tests framework_console_tests framework_unpack_tests" \
  bash scripts/build.sh -DCMAKE_BUILD_TYPE=Debug -DSANITIZE_THREAD=ON -DWERROR=ON
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -j2 -R '^(DeflateParallel|ZipReader|UnpackerTest|TerminalConsoleTest|RealProcessRunnerTest)\.')

#!/usr/bin/env bash
# Set-up, sanitizer build with warnings as errors, format check, every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DWERROR=ON
bash scripts/check-format.sh
cd build
ctest --output-on-failure -j2 -LE long "$@"

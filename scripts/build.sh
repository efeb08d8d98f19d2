#!/usr/bin/env bash
# Configures and builds into build/. Extra arguments go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
export CC=clang CXX=clang++
cmake -S . -B build -G Ninja "$@" >/dev/null
cmake --build build

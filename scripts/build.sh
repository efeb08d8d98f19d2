#!/usr/bin/env bash
# Configures and builds into build/, or into $TARVENIX_BUILD_DIR: each kind of
# build (tests, demo, ThreadSanitizer) keeps a directory of its own, so that
# none of them picks up another's configuration. Extra arguments go to the
# CMake configure step; $TARVENIX_BUILD_TARGETS (blank-separated) limits the
# build to those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TARVENIX_BUILD_DIR:-build}
export CC=clang CXX=clang++
# ccache (when installed) serves every work tree of the repository from one
# cache: paths are hashed relative to the tree's root.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build_dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
targets=()
for t in ${TARVENIX_BUILD_TARGETS:-}; do
  targets+=(--target "$t")
done
cmake --build "$build_dir" "${targets[@]}"

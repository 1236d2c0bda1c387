#!/usr/bin/env bash
# Configures and builds into ./build (or $VORTA_BUILD_DIR). ccache keeps rebuilds short.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORTA_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# VORTA_DEBUG_INFO (full, lines or none) is the program's debug information (cmake/VortaBuildSpeed.cmake);
# it is read when the build folder is first configured.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${VORTA_BUILD_TYPE:-RelWithDebInfo} \
    -DVORTA_DEBUG_INFO=${VORTA_DEBUG_INFO:-full}
fi
cmake --build "$build" -j"$(nproc)"

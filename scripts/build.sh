#!/usr/bin/env bash
# Configures and builds into ./build (or $VORTA_BUILD_DIR). ccache keeps rebuilds short.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORTA_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${VORTA_BUILD_TYPE:-RelWithDebInfo}
fi
cmake --build "$build" -j"$(nproc)"

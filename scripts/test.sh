#!/usr/bin/env bash
# Fresh machine to test results: installs packages, builds, runs every test (unit, db, ui, server).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${VORTA_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
# Embedded Firebird keeps its lock files here; a private folder keeps parallel runs apart.
export FIREBIRD_LOCK=${FIREBIRD_LOCK:-$(mktemp -d /tmp/vorta-fblock.XXXXXX)}
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"

#!/usr/bin/env bash
# Fresh machine to test results: installs packages, builds, runs every test (unit, db, ui, server).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
# Nobody steps through a test run's program: line tables (for backtraces) keep its compiles and links
# short. A build folder configured before keeps its own setting.
VORTA_DEBUG_INFO=${VORTA_DEBUG_INFO:-lines} bash "$root/scripts/build.sh"
build=${VORTA_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
# Embedded Firebird keeps its lock files here; a private folder keeps parallel runs apart.
export FIREBIRD_LOCK=${FIREBIRD_LOCK:-$(mktemp -d /tmp/vorta-fblock.XXXXXX)}
cd "$build"
# A test that hangs fails after 20 minutes instead of holding the run (a test's own TIMEOUT wins).
# The database tests wait on the engine's files a good part of their time: two tests a core keep the
# cores busy (a fifth less time on two cores than one a core).
ctest --output-on-failure --timeout 1200 -j"$(($(nproc) * 2))" "$@"

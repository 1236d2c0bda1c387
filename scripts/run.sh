#!/usr/bin/env bash
# Fresh machine to running program: installs packages, builds, starts on an embedded database.
# The data folder defaults to ~/.local/share/vorta (created on first start); VORTA_DATA overrides it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${VORTA_BUILD_DIR:-$root/build}
exec "$build/bin/vorta" "$@"

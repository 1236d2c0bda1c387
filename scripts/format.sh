#!/usr/bin/env bash
# Keeps every tracked C++ source file to the project's .clang-format.
#
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists what differs and fails when a file differs
#
# Environment: CLANG_FORMAT (default: clang-format).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null || {
    echo "format: $clang_format is missing (package clang-format)" >&2
    exit 1
}
[ -f .clang-format ] || {
    echo "format: no .clang-format in $root" >&2
    exit 1
}

files() {
    if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        # Tracked files only; a file deleted from the work tree but not yet from the index is skipped.
        git -C "$root" ls-files -z -- '*.cpp' '*.h' | while IFS= read -r -d '' f; do
            [ -f "$f" ] && printf '%s\0' "$f"
        done
    else
        # A source tree without its history (an unpacked archive): every source file but the build's.
        find . \( -path ./build -o -path './build-*' -o -path ./.git \) -prune -o \
            -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\0'
    fi
}

jobs=$(nproc 2>/dev/null || echo 2)
case "${1:-}" in
--check)
    # --dry-run -Werror prints each difference as an error with its file and line.
    files | xargs -0 -r -n 50 -P "$jobs" "$clang_format" --style=file --dry-run -Werror
    ;;
"")
    files | xargs -0 -r -n 50 -P "$jobs" "$clang_format" --style=file -i
    ;;
*)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac

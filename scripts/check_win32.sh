#!/usr/bin/env bash
# Windows-only sources compile only on Windows; here the mingw-w64 cross
# compiler at least checks their syntax (they use no Qt).
set -euo pipefail
cd "$(dirname "$0")/.."
compiler=x86_64-w64-mingw32-g++-posix
command -v "$compiler" >/dev/null || { echo "check_win32: $compiler not installed, skipped"; exit 0; }
shopt -s nullglob
sources=(src/platform/win32/*.cpp)
for source in "${sources[@]}"; do
  "$compiler" -std=c++20 -fsyntax-only -Isrc/platform -DUNICODE -D_UNICODE "$source"
done
echo "check_win32: ${#sources[@]} Windows source(s) checked"

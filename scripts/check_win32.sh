#!/usr/bin/env bash
# Windows-only sources compile only on Windows; here the mingw-w64 cross
# compiler at least checks their syntax (they use no Qt), and mingw's windres
# compiles the executable's resource script from a configured and built tree.
# Usage: scripts/check_win32.sh [build dir]   (default build/). CTest runs it
# as Win32Check; exit code 77 says it was skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
compiler=x86_64-w64-mingw32-g++-posix
windres=x86_64-w64-mingw32-windres
for tool in "$compiler" "$windres"; do
  command -v "$tool" >/dev/null || { echo "check_win32: $tool not installed, skipped"; exit 77; }
done
shopt -s nullglob
sources=(src/platform/win32/*.cpp)
for source in "${sources[@]}"; do
  "$compiler" -std=c++20 -fsyntax-only -Isrc/platform -DUNICODE -D_UNICODE "$source"
done
echo "check_win32: ${#sources[@]} Windows source(s) checked"

fail() { echo "check_win32: failed: $*" >&2; exit 1; }
resources=$build/generated/resources
[ -f "$resources/tillora_pos.rc" ] || fail "no $resources/tillora_pos.rc (configure $build first)"
[ -f "$resources/tillora_pos.ico" ] || fail "no $resources/tillora_pos.ico (build $build first)"
"$windres" --target=pe-x86-64 -O coff -i "$resources/tillora_pos.rc" -o "$resources/tillora_pos.res.o" ||
  fail "windres could not compile the resource script"

# What the executable will carry, read back as windres writes it out.
compiled=$("$windres" -i "$resources/tillora_pos.res.o" -O rc)
holds() { grep -qF -- "$1" <<<"$compiled" || fail "the compiled resources lack: $1"; }
holds '101 14 /* RT_GROUP_ICON */'
holds 'Has 7 elements'
[ "$(grep -c ', 1, 32, .*Element no' <<<"$compiled")" -eq 7 ] || fail "icon 101 does not hold seven 32-bit images"
holds '1 24 /* RT_MANIFEST */'
holds 'requestedExecutionLevel level=""asInvoker"" uiAccess=""false""'
holds '>PerMonitorV2</dpiAwareness>'
holds 'supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""'
version=$(sed -n 's/^TILLORA_VERSION:STRING=//p' "$build/CMakeCache.txt")
holds "FILEVERSION $(sed 's/[.+]/, /g' <<<"$version")"
for value in '"CompanyName", "Corvath"' '"FileDescription", "Tillora"' "\"FileVersion\", \"$version\"" \
  '"InternalName", "tillora_pos"' '"OriginalFilename", "tillora_pos.exe"' '"ProductName", "Tillora"' \
  "\"ProductVersion\", \"$version\""; do
  holds "VALUE $value"
done
echo "check_win32: resource script compiled: icon 101, manifest and version block"

#!/usr/bin/env bash
# Fetches the receipt fonts that are not kept in the repository (Tajawal and
# Amiri) from their npm packages into assets/fonts/<font>/, under the file
# names the till looks for, with their licence. Pinned versions and digests:
# a package that changed is refused, not installed. Safe to run again: fonts
# already in place with the right digest are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

# package version font-folder   package-file -> file name -> sha256
FONTS=(
  "@expo-google-fonts/tajawal 0.4.1 tajawal 400Regular/Tajawal_400Regular.ttf Tajawal-Regular.ttf 386997fcfcd22020b47265f9c02587791867e4df5f74a36be36ad6264a50d321"
  "@expo-google-fonts/tajawal 0.4.1 tajawal 700Bold/Tajawal_700Bold.ttf Tajawal-Bold.ttf ca2c8ca040b6725b6b058c8470fe5bbf5c4c2b77356fe8c38c41716decb206bd"
  "@expo-google-fonts/amiri 0.4.1 amiri 400Regular/Amiri_400Regular.ttf Amiri-Regular.ttf d26cd95609ed51b6419e3c7d4a066cb9fac7b73117868622f5b7f03998c68568"
  "@expo-google-fonts/amiri 0.4.1 amiri 700Bold/Amiri_700Bold.ttf Amiri-Bold.ttf 0cf3c9c5b967adb281a46f17293fe03b1fc05e0538ab4db4a4c2252f45098692"
)

digest_ok() { [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$2" ]; }

needed=()
for entry in "${FONTS[@]}"; do
  read -r package version folder _ name digest <<<"$entry"
  digest_ok "assets/fonts/$folder/$name" "$digest" && [ -f "assets/fonts/$folder/OFL.txt" ] && continue
  needed+=("$package@$version")
done
if ((${#needed[@]} == 0)); then
  exit 0
fi

# Debian's npm only where no npm is on the path (a Node.js from elsewhere
# brings its own).
if ! command -v npm >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends npm
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for wanted in $(printf '%s\n' "${needed[@]}" | sort -u); do
  tarball=$(cd "$work" && npm pack --silent "$wanted" | tail -n 1)
  unpacked="$work/${tarball%.tgz}"
  mkdir -p "$unpacked"
  tar -xzf "$work/$tarball" -C "$unpacked"
done

for entry in "${FONTS[@]}"; do
  read -r package version folder file name digest <<<"$entry"
  # npm names the tarball after the package: @scope/name@v -> scope-name-v.tgz
  unpacked="$work/$(echo "${package#@}" | tr '/' '-')-$version/package"
  [ -d "$unpacked" ] || continue
  if ! digest_ok "$unpacked/$file" "$digest"; then
    echo "fetch_fonts: $package@$version $file does not have the expected digest; not installed" >&2
    exit 1
  fi
  mkdir -p "assets/fonts/$folder"
  cp "$unpacked/$file" "assets/fonts/$folder/$name"
  cp "$unpacked/LICENSE_FONT" "assets/fonts/$folder/OFL.txt"
done
echo "fetch_fonts: receipt fonts in place"

#!/usr/bin/env bash
# Installs the Debian packages that only `make assets` needs (image and sound tools, fonts).
# Does nothing when they are all present; otherwise one apt-get update and one apt-get install.
set -euo pipefail

packages=(
  # drawing and packing the pictures
  python3 python3-pil python3-numpy imagemagick
  # encoding the sounds and music
  sox libsox-fmt-all vorbis-tools
  # glyphs of the tiles, the animals, the interface font
  fonts-noto-core fonts-noto-color-emoji
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-asset-tools: installing ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-asset-tools: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

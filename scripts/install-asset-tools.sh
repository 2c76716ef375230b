#!/usr/bin/env bash
# Installs the Debian packages that only `make assets` needs (image and sound tools, fonts), with the
# project's own packages, through install-deps.sh: nothing when all are present, else one update and install.
set -euo pipefail

packages=(
  # drawing and packing the pictures
  python3 python3-pil python3-numpy imagemagick
  # encoding the sounds and music
  sox libsox-fmt-all vorbis-tools
  # glyphs of the tiles, the animals, the interface font
  fonts-noto-core fonts-noto-color-emoji
)

exec bash "$(dirname "$0")/install-deps.sh" "${packages[@]}"

#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Does nothing when they are all present; otherwise one apt-get update and one apt-get install.
# Usage: scripts/install-deps.sh [extra package ...]
set -euo pipefail

packages=(
  # build, tests, benchmarks
  cmake ninja-build g++ make pkg-config
  # GNU parallel: sharded batches (the merge test runs local shards through it)
  parallel
  libgtest-dev libgmock-dev libbenchmark-dev
  # level and progress files, JSON records
  libflatbuffers-dev flatbuffers-compiler nlohmann-json3-dev
  # window, renderer, input, text, images, audio
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  # easing curves, tool panels, HTTP, command lines, logs, PNG writing
  libtweeny-dev libimgui-dev libcpp-httplib-dev libcli11-dev libspdlog-dev libstb-dev
  # fonts with the Mahjong tiles block and the animals
  fonts-noto-core fonts-symbola fonts-noto-color-emoji
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds SDL2, SDL2_image, freetype, SDL2_ttf and SDL2_mixer for the browser with Debian's emscripten,
# from Debian's own source packages, into a cache folder outside the repository (see web-env.sh).
# A finished prefix is reused: delete the cache folder to build anew. Nothing is downloaded from
# anywhere but Debian's archive (emscripten's ports would fetch their sources elsewhere).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=web-env.sh
. "$here/web-env.sh"

# Bump when the flags below change, so an old prefix is rebuilt.
stamp=$MAHJONG_WEB_PREFIX/.built-3
bash "$here/install-deps.sh" emscripten node-acorn dpkg-dev cmake ninja-build
web_env_emscripten
[ -f "$stamp" ] && exit 0

sources=$MAHJONG_WEB_CACHE/sources
work=$MAHJONG_WEB_CACHE/work
mkdir -p "$sources"
rm -rf "$work" "$MAHJONG_WEB_PREFIX"
mkdir -p "$work" "$MAHJONG_WEB_PREFIX"
start=$(date +%s)

# Source packages need deb-src lines for the machine's own suites.
if ! apt-get indextargets --format '$(IDENTIFIER)' 2>/dev/null | grep -qx Sources; then
  list=/etc/apt/sources.list.d/mahjong-web-src.sources
  echo "build-web-libs: adding Debian source lines ($list)" >&2
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo[@]}" tee "$list" >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo[@]}" tee /etc/apt/sources.list.d/mahjong-web-src.list >/dev/null
  fi
  "${sudo[@]}" apt-get update -qq
fi

# One package at a time: a failing one would make a combined call extract nothing.
unpack() {
  local package=$1 dir
  dir=$(find "$sources" -maxdepth 1 -mindepth 1 -type d -name "$package-[0-9]*" | head -1)
  if [ -z "$dir" ]; then
    (cd "$sources" && apt-get source --download-only -qq "$package" >/dev/null &&
      dpkg-source -x --no-check "$(ls -t ./"${package}"_*.dsc | head -1)" >/dev/null)
    dir=$(find "$sources" -maxdepth 1 -mindepth 1 -type d -name "$package-[0-9]*" | head -1)
  fi
  [ -n "$dir" ] || { echo "build-web-libs: no source for $package" >&2; exit 1; }
  echo "$dir"
}

# A static Release build with the given options, installed into the prefix.
build() {
  local name=$1 src=$2
  shift 2
  echo "build-web-libs: $name" >&2
  emcmake cmake -S "$src" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$MAHJONG_WEB_PREFIX" -DCMAKE_PREFIX_PATH="$MAHJONG_WEB_PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$MAHJONG_WEB_PREFIX" "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/$name" -j "${JOBS:-4}" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --install "$work/$name" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
}

sdl=$(unpack libsdl2)
image=$(unpack libsdl2-image)
freetype=$(unpack freetype)
ttf=$(unpack libsdl2-ttf)
mixer=$(unpack libsdl2-mixer)

# SDL2's configure checks, known for this emscripten and this SDL2 (web-sdl2-checks.cmake), are not
# run again; any other pair runs them.
seed=()
if [ "$(basename "$sdl")" = libsdl2-2.26.5+dfsg ] && emcc --version | head -1 | grep -q ' 3\.1\.6 '; then
  seed=(-C "$here/web-sdl2-checks.cmake")
fi
# No threads: the page must run from any static host, without cross-origin isolation.
build SDL2 "$sdl" "${seed[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
build SDL2_image "$image" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG=ON
build freetype "$freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build SDL2_ttf "$ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
build SDL2_mixer "$mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON

echo "build-web-libs: done in $(($(date +%s) - start)) s, into $MAHJONG_WEB_PREFIX" >&2
touch "$stamp"

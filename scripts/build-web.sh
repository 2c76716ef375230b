#!/usr/bin/env bash
# Builds the browser page into build/web/: the game compiled with Debian's emscripten (mahjong.js,
# mahjong.wasm, the resources packed into mahjong.data), our index.html, the web app manifest, the
# icons and the service worker. The SDL2 family comes from the cache (scripts/build-web-libs.sh).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/scripts/web-env.sh"
bash "$repo/scripts/build-web-libs.sh"
web_env_emscripten

tree=$repo/build/wasm
out=$repo/build/web
mkdir -p "$out/icons"

if [ ! -f "$tree/build.ninja" ]; then
  emcmake cmake -S "$repo" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMAHJONG_WEB_PREFIX="$MAHJONG_WEB_PREFIX" -DMAHJONG_WEB_OUT="$out" >"$tree.configure.log" 2>&1 ||
    { cat "$tree.configure.log" >&2; exit 1; }
fi
cmake --build "$tree" -j "${JOBS:-4}" --target mahjong

# The page's own files.
cp "$repo/web/index.html" "$repo/web/manifest.webmanifest" "$out/"
icons_tool=$tree/icons
if [ ! -x "$icons_tool" ] || [ "$repo/web/icons.cpp" -nt "$icons_tool" ]; then
  g++ -O2 -std=c++17 -isystem /usr/include/stb -o "$icons_tool" "$repo/web/icons.cpp"
fi
"$icons_tool" "$repo/resources/UI/AppIcon.png" "$out/icons" 180 192 512

# The service worker lists every file and carries a digest of them all: a build that changes any file
# is a new worker, which replaces the cached copy.
cd "$out"
files=(./ index.html manifest.webmanifest mahjong.js mahjong.wasm mahjong.data icons/icon-180.png
  icons/icon-192.png icons/icon-512.png)
for f in "${files[@]:1}"; do [ -f "$f" ] || { echo "build-web: $f is missing" >&2; exit 1; }; done
digest=$(cat "${files[@]:1}" "$repo/web/sw.js" | sha256sum | cut -c1-16)
list=$(printf "'%s', " "${files[@]}")
sed -e "s|@BUILD_ID@|$digest|" -e "s|\[@FILES@\]|[${list%, }]|" "$repo/web/sw.js" >sw.js

gz() { gzip -9 -c "$1" | wc -c; }
total=0
for f in "${files[@]:1}" sw.js; do total=$((total + $(gz "$f"))); done
awk -v out="$out" -v wasm="$(gz mahjong.wasm)" -v js="$(gz mahjong.js)" -v data="$(gz mahjong.data)" -v all="$total" \
  'BEGIN { m = 1048576; printf "build-web: %s (gzipped: wasm %.2f MB, js %.2f MB, data %.2f MB; whole first load %.2f MB)\n", out, wasm / m, js / m, data / m, all / m }'

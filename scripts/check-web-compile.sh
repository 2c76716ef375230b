#!/usr/bin/env bash
# The cheap guard of the browser build inside make test: when em++ is installed, what the page is built
# from (the platform layer, the layers under it but the generator, the game and the application) compiles with it: syntax
# and warnings, no link. Exits 77 (skipped) without em++.
# Usage: check-web-compile.sh BUILD_DIR (for the generated schema headers)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: check-web-compile.sh BUILD_DIR}" && pwd)
command -v em++ >/dev/null || { echo "check-web-compile: no em++, skipped"; exit 77; }
# CI builds the whole page with em++ after the tests (make test-web): this guard would compile it twice.
[ "${MAHJONG_WEB_BUILD_FOLLOWS:-}" = 1 ] && { echo "check-web-compile: the browser build follows, skipped"; exit 77; }
. "$repo/scripts/web-env.sh"
[ -f "$MAHJONG_WEB_CACHE/emscripten/config" ] && web_env_emscripten

# The host's header-only libraries, one folder each (as the browser build takes them).
include=$(mktemp -d)
trap 'rm -rf "$include"' EXIT
for dir in nlohmann spdlog fmt CLI flatbuffers tweeny stb; do ln -s "/usr/include/$dir" "$include/$dir"; done
flags=(-std=c++20 -fsyntax-only -fexceptions -Wall -Wextra -Werror -DSPDLOG_FMT_EXTERNAL -DFMT_HEADER_ONLY
  -I"$repo/src" -isystem "$build/generated" -isystem "$include" -isystem "$include/stb")
sources=("$repo"/src/engine/core/*.cpp "$repo"/src/board/*.cpp "$repo"/src/data/*.cpp "$repo"/src/solver/*.cpp "$repo"/src/play/*.cpp)
# The SDL side needs SDL2's headers for the browser, which the cached libraries bring.
if [ -f "$MAHJONG_WEB_PREFIX/include/SDL2/SDL.h" ]; then
  flags+=(-isystem "$MAHJONG_WEB_PREFIX/include/SDL2")
  shopt -s nullglob
  sources+=("$repo"/src/engine/*.cpp "$repo"/src/engine/ui/*.cpp "$repo"/src/game/*.cpp "$repo"/src/app/*.cpp)
  shopt -u nullglob
else
  echo "check-web-compile: no SDL2 for the browser yet (make web builds it): the SDL side is not checked"
fi
printf '%s\n' "${sources[@]}" | xargs -P 4 -I{} sh -c 'em++ "$@" -c {} || { echo "check-web-compile: {} fails under em++" >&2; exit 255; }' _ "${flags[@]}"
echo "check-web-compile: ${#sources[@]} files compile under em++"

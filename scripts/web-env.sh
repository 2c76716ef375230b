# Sourced by the browser build's scripts: where the cached libraries and emscripten's private
# configuration live, and that configuration made when missing.
# MAHJONG_WEB_CACHE overrides the cache folder (default ${XDG_CACHE_HOME:-$HOME/.cache}/mahjong-web).
MAHJONG_WEB_CACHE=${MAHJONG_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mahjong-web}
MAHJONG_WEB_PREFIX=$MAHJONG_WEB_CACHE/prefix
export MAHJONG_WEB_CACHE MAHJONG_WEB_PREFIX

# Debian's emscripten keeps its system-library cache read-only ("frozen"): a writable copy with a
# configuration pointing at it lets emcc build the libraries it lacks (libc++ with exceptions, ...).
web_env_emscripten() {
  local conf=$MAHJONG_WEB_CACHE/emscripten/config
  if [ ! -f "$conf" ]; then
    mkdir -p "$MAHJONG_WEB_CACHE/emscripten"
    rm -rf "$MAHJONG_WEB_CACHE/emscripten/cache"
    cp -r /usr/share/emscripten/cache "$MAHJONG_WEB_CACHE/emscripten/cache"
    chmod -R u+w "$MAHJONG_WEB_CACHE/emscripten/cache"
    sed -e '/^FROZEN_CACHE/d' -e '/^CACHE *=/d' /usr/share/emscripten/.emscripten >"$conf.tmp"
    printf "\nFROZEN_CACHE = False\nCACHE = '%s'\n" "$MAHJONG_WEB_CACHE/emscripten/cache" >>"$conf.tmp"
    mv "$conf.tmp" "$conf"
  fi
  export EM_CONFIG=$conf
  # emcc's JavaScript optimiser needs Debian's acorn, also under a node that is not Debian's own.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}

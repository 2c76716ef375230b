#!/usr/bin/env bash
# Plays every level file under a folder with the game's smart player (headless, every animation, the
# real input path) and lists those not won. Usage: autoplay-levels.sh FOLDER [JOBS] [GAME]
set -euo pipefail
folder=${1:?a folder of .bytes level files}
jobs=${2:-4}
game=${3:-./build/src/cli/mahjong}
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy game results
play() {
  local file=$1 data
  data=$(mktemp -d)
  local line
  line=$(MAHJONG_DATA_DIR=$data timeout 600 "$game" --play "$file" --autoplay --fixed-dt 0.0166667 2>/dev/null || true)
  rm -rf "$data"
  echo "$file ${line:-level: no report}" >>"$results/$(basename "$file").txt"
}
export -f play
find "$folder" -name '*.bytes' -print0 | sort -z | xargs -0 -P "$jobs" -I{} bash -c 'play "$1"' _ {}
cat "$results"/*.txt | sort >"$results/all"
won=$(grep -c ' level: won' "$results/all" || true)
total=$(wc -l <"$results/all")
grep -v ' level: won' "$results/all" || true
echo "$won of $total levels won"
[ "$won" -eq "$total" ]

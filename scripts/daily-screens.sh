#!/usr/bin/env bash
# Screenshots of the daily calendar, taken by running the real game headless with a fixed today, into
# docs/screens/. Where resources/ holds no pack or daily levels yet, a test level stands in for them.
# A tap due in the frame of a screenshot would show pressed in it: two frames pass between them.
# Usage: daily-screens.sh [GAME] [OUT]
set -euo pipefail
game=$(realpath "${1:-./build/src/cli/mahjong}")
out=$(realpath -m "${2:-docs/screens}")
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/res"
for entry in "$repo"/resources/*; do ln -s "$entry" "$work/res/"; done
if [ ! -e "$repo/resources/Packs/1/1.bytes" ]; then
  rm -f "$work/res/Packs"
  mkdir -p "$work/res/Packs/1"
  ln -s "$repo/tests/app/levels/classic.bytes" "$work/res/Packs/1/1.bytes"
  printf 'level,c1,c2,c3\n1,1,1,1\n' >"$work/res/Packs/1/star.txt"
fi
if [ ! -e "$repo/resources/DailyData/1.bytes" ]; then
  rm -f "$work/res/DailyData"
  mkdir -p "$work/res/DailyData"
  echo "level,c1,c2,c3" >"$work/res/DailyData/star.txt"
  for day in $(seq 1 90); do
    ln -s "$repo/tests/app/levels/classic.bytes" "$work/res/DailyData/$day.bytes"
    echo "$day,1,1,1" >>"$work/res/DailyData/star.txt"
  done
fi
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MAHJONG_RESOURCES="$work/res"
run() {  # data folder, then the game's arguments
  local data=$1
  shift
  MAHJONG_DATA_DIR="$data" "$game" --fixed-dt 0.0166667 --today 2026-12-23 "$@" 2>"$work/log" >/dev/null || {
    tail -5 "$work/log" >&2
    return 1
  }
}
script() { printf '%s\n' "$@" >"$work/input.txt"; echo "$work/input.txt"; }

# Today, a day chosen and played, then won and marked after a restart; three months back.
run "$work/a" --open DailyScreen --input "$(script 'wait 1' "screenshot $out/daily-today.png" \
  'frames 2' 'tap 470 422' 'wait 0.3' "screenshot $out/daily-chosen.png" 'frames 2' 'tap 394 700' 'wait 2' \
  "screenshot $out/daily-playing.png" 'frames 2' quit)"
run "$work/a" --autoplay --screenshot "$out/daily-won.png"
run "$work/a" --open DailyScreen --input "$(script 'wait 1' "screenshot $out/daily-solved.png" \
  'frames 2' 'tap 68 170' 'wait 0.3' 'tap 68 170' 'wait 0.3' 'tap 68 170' 'wait 0.3' 'tap 68 170' 'wait 0.3' \
  "screenshot $out/daily-three-months-back.png" 'frames 2' quit)"

# Thirty won days: the gift is ready, then collected.
mkdir -p "$work/b"
python3 - "$work/b/prefs.json" <<'PY'
import datetime, json, sys
days = {}
for i in range(30):
    d = datetime.date(2026, 12, 22) - datetime.timedelta(days=i)
    days.setdefault(str(d.year), {}).setdefault(str(d.month), {})[str(d.day)] = [
        {"mapID": "", "isFinish": True, "score": 0}]
json.dump({"DailyData": json.dumps(days, separators=(",", ":"))}, open(sys.argv[1], "w"))
PY
run "$work/b" --open DailyScreen --input "$(script 'wait 1' "screenshot $out/daily-gift-ready.png" \
  'frames 2' 'tap 448 838' 'wait 0.5' "screenshot $out/daily-gift.png" 'frames 2' 'tap 270 595' 'wait 0.3' \
  "screenshot $out/daily-gift-received.png" 'frames 2' quit)"
ls "$out"/daily-*.png

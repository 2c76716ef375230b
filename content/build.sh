#!/usr/bin/env bash
# Regenerates the shipped levels and star tables from the parameter tables in this folder:
#   resources/Packs/{pack}/{level}.bytes, resources/Packs/{pack}/star.txt,
#   resources/DailyData/{day}.bytes, resources/DailyData/star.txt.
# Every step has a fixed seed, so two runs write the same bytes whatever JOBS is.
# Usage: content/build.sh GEN [JOBS]   (GEN: the mahjong-gen program)
set -euo pipefail
cd "$(dirname "$0")/.."
GEN=$(realpath "$1")
JOBS=${2:-$(nproc)}
SEED=20261223
# Fewer attempts and games per row than a designer's batch (100 and 1000): the table is large, and the
# report measures the chosen levels again with 1000 games.
ATTEMPTS=${CONTENT_ATTEMPTS:-40}
GAMES=${CONTENT_GAMES:-250}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

TABLES=()
for n in $(seq 1 10); do TABLES+=("content/pack$(printf %02d "$n").csv"); done
TABLES+=(content/daily.csv)

# Every table in one batch: its threads share the rows of all of them (the largest first), and each table's
# rows write what a batch of that table alone would, into $WORK/batch/{table name}/. A row without a
# level makes the batch exit 1; such rows are retried below.
"$GEN" batch "${TABLES[@]}" --out "$WORK/batch" --attempts "$ATTEMPTS" --games "$GAMES" --jobs "$JOBS" \
  --seed "$SEED" --no-thumbnails >/dev/null 2>"$WORK/batch.log" || true

# The level of each row of a table, one line "id file" a row with a level: among the row's files, the win
# rate nearest the row's target, then the lowest index.
choose() {  # table, batch folder
  { tail -n +2 "$1" | awk -F, '$1 != "" { print "row", $1, $13 }'
    [ -d "$2" ] && find "$2" -mindepth 2 -maxdepth 2 -name 'map_*.bytes' -printf '%P\n'
  } | awk '
    $1 == "row" { target[$2] = $3; next }
    {
      split($0, part, "/")
      if (!match(part[2], /^map_[0-9]+_[0-9]+_[0-9]+\.bytes$/)) next
      split(part[2], f, /[_.]/)
      id = part[1]; idx = f[3] + 0; d = f[4] - target[id]; if (d < 0) d = -d
      if (!(id in best) || d < bestD[id] || (d == bestD[id] && idx < bestIdx[id])) {
        best[id] = part[2]; bestD[id] = d; bestIdx[id] = idx
      }
    }
    END { for (id in best) if (id in target) print id, best[id] }'
}

ship() {  # table, resource folder
  local table=$1 dest=$2 name
  name=$(basename "$table" .csv)
  local batch="$WORK/batch/$name"
  rm -rf "$dest"
  mkdir -p "$dest"
  local chosen="$WORK/$name.chosen" list="$WORK/$name.list"
  choose "$table" "$batch" >"$chosen"
  : >"$list"
  local row=0 id file
  while IFS=, read -r id _; do
    [ -n "$id" ] || continue
    row=$((row + 1))
    file=$(awk -v id="$id" '$1 == id { print $2 }' "$chosen")
    if [ -z "$file" ]; then
      # A row without a level gets four times the attempts: the same files come out on every run, as a
      # slice of a table writes what the whole table would.
      "$GEN" batch "$table" --rows "$row" --out "$WORK/$name-retry" --attempts $((ATTEMPTS * 4)) \
        --games "$GAMES" --jobs "$JOBS" --seed "$SEED" --no-thumbnails >/dev/null 2>&1 || true
      rm -rf "${batch:?}/$id"
      if [ -d "$WORK/$name-retry/$id" ]; then
        mkdir -p "$batch"
        mv "$WORK/$name-retry/$id" "$batch/$id"
      fi
      file=$(choose "$table" "$batch" | awk -v id="$id" '$1 == id { print $2 }')
    fi
    if [ -z "$file" ]; then
      echo "content: $table row $id gave no level" >&2
      echo "$name $id" >>"$WORK/failed"
      continue
    fi
    # Faces dealt as the board build deals them, so the file holds a board the smart player clears.
    printf '%s\t%s\t%s\n' "$batch/$id/$file" "$dest/$id.bytes" $((SEED + id)) >>"$list"
  done < <(tail -n +2 "$table")
  [ ! -s "$list" ] || "$GEN" pregen --list "$list" --jobs "$JOBS" >/dev/null
  "$GEN" stars "$dest" --out "$dest/star.txt" --table "$table" --jobs "$JOBS" --seed "$SEED" >/dev/null
  echo "content: $dest from $table"
}

for n in $(seq 1 10); do
  ship "content/pack$(printf %02d "$n").csv" "resources/Packs/$n"
done
ship content/daily.csv resources/DailyData
if [ -s "$WORK/failed" ]; then
  [ -z "${CONTENT_FAILED:-}" ] || cp "$WORK/failed" "$CONTENT_FAILED"
  exit 1
fi

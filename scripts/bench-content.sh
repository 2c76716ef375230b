#!/usr/bin/env bash
# make content with two mahjong-gen programs side by side, under the same conditions: ROUNDS interleaved
# runs of content/build.sh (old, new, old, new, ...) at the same jobs, each in a folder of its own, then the
# wall and CPU times of every run and the ratios of the medians. The levels both write are compared too.
#   scripts/bench-content.sh OLD_GEN NEW_GEN [JOBS] [ROUNDS]
# Both read this tree's tables. The new program runs this tree's content/build.sh, the old one the script of
# OLD_REV (default: the tree before the flat board), so that each runs make content as it was made then; a
# program whose `stars` takes no --table runs the script without it.
# Environment: KEEP=DIR keeps each run's resources in DIR/{old,new}-N; OLD_REV=REV.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
jobs=${3:-4}
rounds=${4:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

old_rev=${OLD_REV:-8b9d550^}
git -C "$root" show "$old_rev:content/build.sh" >"$work/old-build.sh"

# A tree with the content tables and the script, whose resources the run writes.
tree() {  # name, gen, folder
  mkdir -p "$3/resources"
  cp -r "$root/content" "$3/content"
  [ "$1" = new ] || cp "$work/old-build.sh" "$3/content/build.sh"
  if ! "$2" stars --help 2>/dev/null | grep -q -- --table; then
    sed -i 's/ --table "\$table"//' "$3/content/build.sh"
  fi
}

run() {  # name, gen, round
  local dir="$work/$1-$3"
  tree "$1" "$2" "$dir"
  /usr/bin/time -f "%e %U %S" -o "$work/$1-$3.time" bash "$dir/content/build.sh" "$2" "$jobs" \
    >"$work/$1-$3.log" 2>&1 || { echo "$1 round $3 failed:"; tail -5 "$work/$1-$3.log"; }
  read -r wall user sys <"$work/$1-$3.time"
  printf '%-4s round %d: wall %7.1f s  user %7.1f s  sys %5.1f s  load %s\n' "$1" "$3" "$wall" "$user" "$sys" \
    "$(cut -d' ' -f1 /proc/loadavg)"
  if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && rm -rf "$KEEP/$1-$3" && cp -r "$dir/resources" "$KEEP/$1-$3"; fi
  [ "$3" -eq 1 ] || rm -rf "$dir"
}

echo "old: $old with content/build.sh of $old_rev; new: $new"
echo "jobs $jobs, $rounds rounds, $(nproc) cores, load at start $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq 1 "$rounds"); do
  run old "$old" "$r"
  run new "$new" "$r"
done

median() {  # name, column (1 wall, 2 user+sys)
  for f in "$work/$1"-*.time; do
    awk -v c="$2" '{ print c == 1 ? $1 : $2 + $3 }' "$f"
  done | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ow=$(median old 1) nw=$(median new 1) oc=$(median old 2) nc=$(median new 2)
awk -v ow="$ow" -v nw="$nw" -v oc="$oc" -v nc="$nc" 'BEGIN {
  printf "median wall: old %.1f s, new %.1f s: %.2fx\n", ow, nw, ow / nw
  printf "median CPU (user+sys): old %.1f s, new %.1f s: %.2fx\n", oc, nc, oc / nc }'
if diff -rq "$work/old-1/resources" "$work/new-1/resources" >"$work/diff" 2>&1; then
  echo "the two programs wrote the same files"
else
  echo "files that differ between old and new: $(wc -l <"$work/diff")"
fi

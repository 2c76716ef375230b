#!/usr/bin/env bash
# Instructions per smart play, per board build and per solvable deal of the benchmark board, counted by
# callgrind on fixed runs (make profile). Usage: scripts/profile.sh BUILD_DIR
set -euo pipefail
runs="$1/bench/solver_runs"
out=$(mktemp -d)
count() {  # label, mode, runs, function
  valgrind --tool=callgrind --callgrind-out-file="$out/$1.out" "--toggle-collect=$4" "$runs" "$2" "$3" \
    >"$out/$1.txt" 2>"$out/$1.log"
  local total
  total=$(callgrind_annotate "$out/$1.out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
  printf '%-20s %12d instructions each (%d runs, result %s)\n' "$1" $((total / $3)) "$3" "$(cat "$out/$1.txt")"
}
count "smart play" play 200 'Mahjong::bench::SmartPlay*'
count "board build" play 200 'Mahjong::bench::BuildBoard*'
count "solvable deal" deal 20 'Mahjong::bench::SolvableDeal*'
count "flat smart play" flatplay 2000 'Mahjong::bench::FlatSmartPlay*'
count "flat board reset" flatplay 2000 'Mahjong::bench::FlatBuildBoard*'
count "flat solvable deal" flatdeal 200 'Mahjong::bench::FlatSolvableDeal*'
count "win-rate test" winrate 1000 'Mahjong::bench::WinRateTest*'
echo "callgrind files in $out (callgrind_annotate FILE shows where they go)"

#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build at once, each as one job (-jobs=1, in its own folder so
# the job logs do not clash) for FUZZ_SECONDS (default 300), starting from its committed seeds.
# Findings land in fuzz/findings/<name>/; the job logs in <build>/fuzz-runs/<name>/fuzz-0.log.
# Usage: fuzz/run.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$root/${1:-build-fuzz}" && pwd)
seconds=${FUZZ_SECONDS:-300}
targets=(level_bytes level_json pack_list level_list user_data star_table param_table input_script prefs
  undo_stack notifications calendar json_fields)
pids=()
for t in "${targets[@]}"; do
  run="$build/fuzz-runs/$t"
  mkdir -p "$run/corpus" "$root/fuzz/findings/$t"
  cp -n "$root/fuzz/corpus/$t"/* "$run/corpus/" 2>/dev/null || true
  (cd "$run" && "$build/fuzz/fuzz_$t" corpus -max_total_time="$seconds" -jobs=1 -max_len=8192 \
     -print_final_stats=1 -artifact_prefix="$root/fuzz/findings/$t/" >run.out 2>&1) &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
for t in "${targets[@]}"; do
  log="$build/fuzz-runs/$t/fuzz-0.log"
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo '?')
  found=$(ls "$root/fuzz/findings/$t" | wc -l)
  echo "fuzz $t: $runs executions, $found findings"
done
exit $status

#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang for libFuzzer, under the address and undefined
# behaviour sanitizers, into build-fuzz/ (its own build folder), and runs each for the given
# seconds, at most three at once. Each starts from its seeds (made anew from real streams), the
# committed inputs of tests/fuzz/corpus/<target> and what its earlier runs found, kept in
# build-fuzz/fuzz-corpus/<target>. Prints one line per target: the inputs run, the coverage
# reached, and "clean" or the input that broke it (build-fuzz/fuzz-findings/<target>/, its log
# beside it). Exits 1 when any target found something.
#
#   scripts/run-fuzzers.sh <seconds> [target ...]
#
# WELO_FUZZ_BUILD_DIR names another build folder, WELO_FUZZ_PARALLEL another number at once,
# WELO_FUZZ_JOBS the build's jobs (4); WELO_FUZZ_CPUS (e.g. "5 6 7") runs one target at a time on
# each of those cores, so the fuzzers leave the other cores alone.
set -uo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  sed -n '2,14p' "$0"
  exit 2
fi
seconds=$1
shift
only=("$@")

bash scripts/install-deps.sh fuzz || exit 1
build_dir=${WELO_FUZZ_BUILD_DIR:-build-fuzz}
parallel=${WELO_FUZZ_PARALLEL:-3}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSANITIZE=address,undefined -DWELO_FUZZ=ON >/dev/null || exit 1
cmake --build "$build_dir" -j "${WELO_FUZZ_JOBS:-4}" --target fuzz_targets || exit 1

build_dir=$(cd "$build_dir" && pwd)
fuzz_dir=$build_dir/tests/fuzz
"$fuzz_dir/make_fuzz_seeds" "$fuzz_dir/seeds" || exit 1

targets=()
for corpus_list in "$fuzz_dir"/*.corpus; do
  target=$(basename "$corpus_list" .corpus)
  if [ ${#only[@]} -eq 0 ] || [[ " ${only[*]} " == *" $target "* ]]; then
    targets+=("$target")
  fi
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no such fuzz target: ${only[*]}" >&2
  exit 2
fi

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/cmake/lsan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TMPDIR=${TMPDIR:-/tmp}

run_target() {
  local target=$1
  local corpus=$build_dir/fuzz-corpus/$target
  local findings=$build_dir/fuzz-findings/$target
  mkdir -p "$corpus" "$findings"
  local folders=()
  while read -r folder; do
    [ -d "$folder" ] && folders+=("$folder")
  done <"$fuzz_dir/$target.corpus"
  # New inputs go to the first folder; every input that took longer than a minute or more than
  # 2 GB is a finding too.
  "$fuzz_dir/$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -close_fd_mask=1 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "${folders[@]}" >"$findings.log" 2>&1
  echo $? >"$findings.status"
}

summary() {
  local target=$1
  local log=$build_dir/fuzz-findings/$target.log
  local status
  status=$(cat "$build_dir/fuzz-findings/$target.status" 2>/dev/null || echo 1)
  local runs coverage found
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # Cut short by a finding: the last progress line's count.
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  found=$(sed -n 's/.*Test unit written to //p' "$log" | head -1)
  if [ "$status" -eq 0 ] && [ -z "$found" ]; then
    printf '%-22s %12s runs  cov %6s  clean\n' "$target" "${runs:-?}" "${coverage:-?}"
  else
    printf '%-22s %12s runs  cov %6s  FOUND %s (log %s)\n' "$target" "${runs:-?}" "${coverage:-?}" \
      "${found:-exit $status}" "$log"
  fi
}

# The targets in lanes, one lane a target at a time: each on a core of its own where cores are
# named.
read -r -a cpus <<<"${WELO_FUZZ_CPUS:-}"
[ ${#cpus[@]} -eq 0 ] || parallel=${#cpus[@]}
for ((lane = 0; lane < parallel; lane++)); do
  (
    [ ${#cpus[@]} -eq 0 ] || taskset -cp "${cpus[lane]}" "$BASHPID" >/dev/null || exit 1
    for ((i = lane; i < ${#targets[@]}; i += parallel)); do
      echo "fuzzing ${targets[i]} for $seconds s${cpus[lane]:+ on core ${cpus[lane]}}"
      rm -f "$build_dir/fuzz-findings/${targets[i]}.status"
      run_target "${targets[i]}"
    done
  ) &
done
wait
failed=0
for target in "${targets[@]}"; do
  line=$(summary "$target")
  [[ $line == *clean ]] || failed=1
  echo "$line"
done
exit $failed

#!/usr/bin/env bash
# Builds if needed, runs every bench of build/bench one after another and prints one table of
# their goal lines ("goal <name> <value> <unit> <target> <result>"): bench, figure, goal and the
# result, "met", "missed", "no graphics hardware" (a goal set for graphics hardware, missed where
# a software rasteriser drew: not a measure of the hardware) or "cannot measure" (a sanitizer's
# allocator in place of the C library's). The same rows go to
# build/bench-results.tsv, each bench's whole output to build/bench-logs/<bench>.log. Every bench
# runs in under a minute by default; --long runs the longer cases (a million log rows, a thousand
# exits per scenario, longer live-view and stream-puller windows, three times the pairs of the
# SDK-against-bare decode comparisons).
#
#   scripts/run-benches.sh [--long] [--no-build] [bench name ...]
#
# Figures are only as good as the machine is quiet: the load average is printed before and after.
set -uo pipefail
cd "$(dirname "$0")/.."

long=0
build=1
only=()
for argument in "$@"; do
  case $argument in
    --long) long=1 ;;
    --no-build) build=0 ;;
    -h | --help) sed -n '2,13p' "$0"; exit 0 ;;
    *) only+=("$argument") ;;
  esac
done

build_dir=${WELO_BUILD_DIR:-build}
if [ "$build" = 1 ]; then
  { bash scripts/build.sh && cmake --build "$build_dir" --target benches -j "$(nproc)"; } >/dev/null ||
    { echo "the build failed" >&2; exit 1; }
fi
build_dir=$(cd "$build_dir" && pwd)
[ -d "$build_dir/bench" ] || { echo "no benches in $build_dir/bench" >&2; exit 1; }

# The arguments that measure each bench's goals; a bench not named here takes none.
bench_arguments() {
  case $1 in
    bench_liveview_probe) echo "--channels 64 --size 352x288 --alarms 10000 --seconds $([ $long = 1 ] && echo 30 || echo 10)" ;;
    bench_logdatabase) [ $long = 1 ] && echo 1000000 ;;
    bench_decodechannels) [ $long = 1 ] && echo 10 || echo 5 ;;
    bench_alarmmemory) [ $long = 1 ] && echo 60 ;;
    bench_exitstress) [ $long = 1 ] || echo "--runs 40 --parallel 4" ;;
    bench_corvpull | bench_playsdk_decode | bench_corvplay_output | bench_corvplay_decode) [ $long = 1 ] && echo --long ;;
  esac
}

# Benches that play or capture sound get the private audio server the tests use.
source scripts/test-audio-server.sh
trap welo_audio_stop EXIT
welo_audio_start "/tmp/welo-audio-bench-$(id -u)-$(printf %s "$build_dir" | cksum | cut -d' ' -f1)" >/dev/null

# A bench that hangs is stopped: its row says so, and the others still run.
limit_s=$([ $long = 1 ] && echo 1800 || echo 180)
# The results a goal line may end with.
no_hardware="no graphics hardware"
results_words="met|missed|$no_hardware|cannot measure"
logs=$build_dir/bench-logs
results=$build_dir/bench-results.tsv
mkdir -p "$logs"
printf 'bench\tfigure\tvalue\tunit\tgoal\tresult\n' >"$results"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

for path in "$build_dir"/bench/bench_*; do
  [ -x "$path" ] && [ -f "$path" ] || continue
  name=$(basename "$path")
  if [ ${#only[@]} -gt 0 ] && ! printf '%s\n' "${only[@]}" | grep -qx "$name"; then
    continue
  fi
  read -r -a arguments <<<"$(bench_arguments "$name")"
  started=$(date +%s)
  (cd "$build_dir/bench" && QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
     timeout --kill-after=10 "$limit_s" "$path" "${arguments[@]}") >"$logs/$name.log" 2>&1
  status=$?
  seconds=$(($(date +%s) - started))
  goals=$(grep -E "^goal [^ ]+ [^ ]+ [^ ]+ [^ ]+ ($results_words)\$" "$logs/$name.log")
  if [ -n "$goals" ]; then
    # The result is the rest of the line: it may be more than one word.
    printf '%s\n' "$goals" |
      awk -v bench="$name" -v OFS='\t' '{result = $6; for (i = 7; i <= NF; ++i) result = result " " $i
                                          print bench, $2, $3, $4, $5, result}' >>"$results"
  fi
  if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    printf '%s\t-\t-\t-\t-\tstopped after %d s\n' "$name" "$limit_s" >>"$results"
  elif [ $status -ne 0 ]; then
    printf '%s\t-\t-\t-\t-\tfailed (exit %d)\n' "$name" "$status" >>"$results"
  elif [ -z "$goals" ]; then
    printf '%s\t-\t-\t-\t-\tno goal (ran in %d s)\n' "$name" "$seconds" >>"$results"
  fi
  echo "$name: ${seconds} s, exit $status" >&2
done

echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
awk -F'\t' -v no_hardware="$no_hardware" 'NR > 1 {
  figure = $2 == "-" ? "-" : $2 " = " $3 " " $4
  printf "%-24s %-56s %-10s %s\n", $1, figure, $5, $6
  if ($6 == "met") met++; else if ($6 == "missed") missed++; else if ($6 == no_hardware) unmeasured++
}
BEGIN { printf "%-24s %-56s %-10s %s\n", "bench", "figure", "goal", "result" }
END { printf "%d goals met, %d missed, %d not measurable here (%s)\n", met, missed, unmeasured, no_hardware }' "$results"
echo "rows: $results"

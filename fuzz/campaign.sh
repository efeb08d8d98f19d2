#!/usr/bin/env bash
# The long fuzz campaign: every target of fuzz/, one after the other on one
# core, with AddressSanitizer and UBSan (the test build), for 10 million
# executions or one hour, whichever comes first (a target slower than about
# 2,800 executions a second stops at the hour). New inputs go to a work
# directory outside the tree; the seed corpus in fuzz/corpus/ is only read.
# At the end a table gives per target the executions, the edges covered and
# what was found (crash, timeout, leak, out-of-memory inputs).
#
#   nice -n 19 bash fuzz/campaign.sh [target...]
#
# Environment: BUILD_DIR (default build; configured as by scripts/test.sh),
# WORK_DIR (default $TMPDIR/tarvenix-fuzz-campaign), RUNS (default 10000000),
# MAX_SECONDS (default 3600). A found input is left in
# $WORK_DIR/<target>/artifacts/; replay it with $BUILD_DIR/bin/<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
work_dir=${WORK_DIR:-${TMPDIR:-/tmp}/tarvenix-fuzz-campaign}
runs=${RUNS:-10000000}
max_seconds=${MAX_SECONDS:-3600}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzzer.cc; do
    targets+=("$(basename "$src" .cc)")
  done
fi

summary="$work_dir/summary.tsv"
mkdir -p "$work_dir"
: >"$summary"
for target in "${targets[@]}"; do
  binary="$build_dir/bin/$target"
  if [ ! -x "$binary" ]; then
    echo "campaign: $binary is missing; build it with -DSANITIZE=ON (clang)" >&2
    exit 1
  fi
  dir="$work_dir/$target"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  dict=()
  if [ -f "fuzz/dict/$target.dict" ]; then
    dict=("-dict=fuzz/dict/$target.dict")
  fi
  echo "campaign: $target ($runs runs or ${max_seconds} s), log $dir/log"
  status=0
  # A target keeps nothing from one input to the next, so a quarantine far
  # larger than what one input frees only cycles memory through the cache:
  # 16 MB is still many times what one input frees, and the targets run up to
  # twice as fast as with the default 256 MB.
  ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 "$binary" -runs="$runs" -max_total_time="$max_seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$dir/artifacts/" "$dir/corpus" "fuzz/corpus/$target" >"$dir/log" 2>&1 ||
    status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -n 1)
  edges=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -n 1 | cut -d' ' -f2)
  findings=$(find "$dir/artifacts" -type f | wc -l)
  echo -e "$target\t${executions:-?}\t${speed:-?}\t${edges:-?}\t$findings\t$status" >>"$summary"
done

printf '%-30s %12s %8s %7s %9s %6s\n' target executions exec/s edges findings exit
while IFS=$'\t' read -r target executions speed edges findings status; do
  printf '%-30s %12s %8s %7s %9s %6s\n' "$target" "$executions" "$speed" "$edges" "$findings" \
    "$status"
done <"$summary"
while IFS=$'\t' read -r target _ _ _ findings _; do
  if [ "$findings" != 0 ]; then
    ls "$work_dir/$target/artifacts/"
  fi
done <"$summary"

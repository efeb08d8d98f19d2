#!/usr/bin/env bash
# Builds a Release tree in build-bench/ and runs the benchmarks beside their
# baselines. With arguments, runs only the named benchmarks (e.g. "zip_stream").
# Each section builds just the targets it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-bench

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

# ZIP layer: entry streaming against plain zlib inflate, the writer against
# zlib deflate at level 6, parallel deflate on every core.
section_zip_stream() {
  echo "== zip_stream_bench"
  cmake --build "$build" --target zip_stream_bench
  local json
  json=$(mktemp)
  "$build/bin/zip_stream_bench" --benchmark_out="$json" --benchmark_out_format=json \
    --benchmark_min_time=2 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
  python3 - "$json" <<'PY'
import json, sys
medians = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"]
runs = {b["run_name"]: b["bytes_per_second"] / 1e6 for b in medians}
ratios = {b["run_name"]: b["ratio"] for b in medians if "ratio" in b}
def get(prefix):
    return next(v for k, v in runs.items() if k.startswith(prefix))
inflate, stream = get("BM_ZlibInflateFromMemory"), get("BM_EntryStreamRead")
deflate, writer = get("BM_ZlibDeflate6ToMemory"), get("BM_ZipWriterAddFile/")
one = get("BM_ZipWriterAddFileParallel/1/")
many_name, many = max(((k, v) for k, v in runs.items()
                       if k.startswith("BM_ZipWriterAddFileParallel/") and "/1/" not in k),
                      key=lambda kv: kv[1])
print(f"entry stream  {stream:8.1f} MB/s = {100 * stream / inflate:5.1f}% of zlib inflate ({inflate:.1f} MB/s)")
print(f"pack copy     {get('BM_PackStreamCopy'):8.1f} MB/s (5,120-byte chunks)")
print(f"zip writer    {writer:8.1f} MB/s = {100 * writer / deflate:5.1f}% of zlib deflate -6 ({deflate:.1f} MB/s)")
print("compressed size / input: " + ", ".join(f"{k.split('/real')[0]} {v:.4f}" for k, v in ratios.items()))
print(f"parallel      {many:8.1f} MB/s = {many / deflate:4.2f}x zlib deflate -6 ({many_name}; 1 thread {one:.1f} MB/s)")
PY
  rm -f "$json"
}

# Installer compiler: the full-scale payload compiled into an installer file
# beside zip -r -6 of the same tree (bench/compiler_bench.sh).
section_compiler() {
  echo "== compiler_bench"
  BUILD=$build bash bench/compiler_bench.sh
}

# Start to the first prompt of the small and the full-scale installer beside
# the launcher-and-runtime chain alone (bench/startup_bench.sh).
section_startup() {
  echo "== startup_bench"
  BUILD=$build bash bench/startup_bench.sh
}

# The graphical start: time to the first frame mapped beside the console's
# time to its first prompt, the two alternating in one run on a private Xvfb
# (bench/first_frame.py).
section_first_frame() {
  echo "== first_frame"
  cmake --build "$build" --target tarvenix_installer jre
  /usr/bin/python3 bench/first_frame.py "$build/dist/Tarvenix-6.18.1-installer"
}

# Unpacking the full-scale payload in the graphical wizard beside the
# unattended installation, and the longest stall of the wizard's UI thread
# meanwhile (bench/graphical_install.py); the full-scale installer is the one
# bench/startup_bench.sh makes.
section_graphical_install() {
  echo "== graphical_install"
  local work=${WORK:-/tmp/tarvenix-install-bench}
  [[ -f $work/Tarvenix-full-installer ]] || BUILD=$build RUNS=1 bash bench/startup_bench.sh
  /usr/bin/python3 bench/graphical_install.py "$work/Tarvenix-full-installer" --work "$work"
}

# Every bench/<name>_bench.cc runs through section_<name> when there is one,
# else as it is.
run_section() {
  local name=$1
  if declare -F "section_$name" >/dev/null; then
    "section_$name"
  else
    echo "== ${name}_bench"
    cmake --build "$build" --target "${name}_bench"
    "$build/bin/${name}_bench"
  fi
}

sections=("$@")
if [ ${#sections[@]} -eq 0 ]; then
  for src in bench/*_bench.cc; do
    name=$(basename "$src" _bench.cc)
    sections+=("$name")
  done
  sections+=(compiler startup first_frame graphical_install)
fi
for s in "${sections[@]}"; do
  run_section "$s"
done

#!/usr/bin/env bash
# Start to the first prompt: the small and the full-scale installer writing
# their options template (-options-template, which reads everything the first
# page needs and ends), beside the launcher-and-runtime chain alone
# (dist/launcher-chain-demo), all in one hyperfine run. Prints how much the
# full-scale installer adds to the small one (limit 30 ms) and the small one
# to the chain (limit 100 ms), with the ratios.
#
#   bash bench/startup_bench.sh
#
# Environment: BUILD (a Release tree, default build-bench), WORK (shared with
# install_bench.sh: the full-scale installer is made there once, default
# /tmp/tarvenix-install-bench), RUNS (default 20), SKIP_BUILD=1 to use BUILD
# as it is.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
WORK=${WORK:-/tmp/tarvenix-install-bench}
RUNS=${RUNS:-20}

if [[ -z ${SKIP_BUILD:-} ]]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target tarvenix-compile tarvenix-payload launcher tarvenix-engine \
    bootstrap_classes jre tarvenix_installer launcher_chain_demo
fi
mkdir -p "$WORK"

payload=$BUILD/examples/tarvenix/payload-full
if [[ ! -f $payload/.complete ]]; then
  cmake --build "$BUILD" --target tarvenix_demo_payload_full
  touch "$payload/.complete"
fi
full=$WORK/Tarvenix-full-installer
if [[ ! -f $full ]]; then
  mapfile -t args < "$BUILD/examples/tarvenix/installer-args.txt"
  for i in "${!args[@]}"; do
    [[ ${args[$i]} == payload=* ]] && args[$i]=payload=$payload
  done
  "$BUILD/bin/tarvenix-compile" --quiet -o "$full.part" "${args[@]}"
  mv "$full.part" "$full"
fi
# Each installer runs on the runtime beside it.
[[ -d $WORK/jre ]] || cp -a "$BUILD/dist/jre" "$WORK/jre"
small=$(ls "$BUILD"/dist/Tarvenix-*-installer)
chain=$BUILD/dist/launcher-chain-demo

out=$WORK/startup
mkdir -p "$out"
hyperfine --runs "$RUNS" --warmup 3 --export-json "$out/times.json" \
  -n chain "'$chain'" \
  -n small "'$small' -options-template '$out/small.properties'" \
  -n full "'$full' -options-template '$out/full.properties'"
cmp "$out/small.properties" "$out/full.properties" >/dev/null ||
  echo "note: the two templates differ"

python3 - "$out/times.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
chain, small, full = r["chain"], r["small"], r["full"]
print(f"full / small  = {full / small:.3f}; full - small  = {1000 * (full - small):6.1f} ms "
      f"(limit 30 ms: {'met' if full - small <= 0.030 else 'NOT met'})")
print(f"small / chain = {small / chain:.3f}; small - chain = {1000 * (small - chain):6.1f} ms "
      f"(limit 100 ms: {'met' if small - chain <= 0.100 else 'NOT met'})")
PY

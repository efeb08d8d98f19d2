#!/usr/bin/env bash
# Times the installer compiler on the full-scale Tarvenix payload beside
# `zip -r -6 -q` of the same tree, in the same run, and compares the sizes.
# Targets: the compiler at least 1.8 x as fast as zip -6, its installer file at
# most 2% larger than the zip.
#
#   bash bench/compiler_bench.sh           build, generate, measure
#
# Environment: BUILD (a Release tree, default build-bench), WORK (scratch
# space, about 2.5 GB, default /tmp/tarvenix-compiler-bench; the payload is
# generated once and kept between runs), RUNS (default 3), SKIP_BUILD=1 to use
# BUILD as it is.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
WORK=${WORK:-/tmp/tarvenix-compiler-bench}
RUNS=${RUNS:-3}

if [[ -z ${SKIP_BUILD:-} ]]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target tarvenix-compile tarvenix-payload launcher tarvenix-engine \
    bootstrap_classes tarvenix_demo_jars
fi
mkdir -p "$WORK"

# The full-scale payload, made once.
payload=$WORK/payload-full
if [[ ! -f $WORK/payload.complete ]]; then
  rm -rf "$payload"
  scripts=$ROOT/payload-scripts
  demo=$BUILD/examples/tarvenix
  "$BUILD/bin/tarvenix-payload" --out "$payload" --scale full \
    --launcher "$BUILD/bin/launcher" --app-jar "$demo/tarvenix-app.jar" \
    --filemanager-jar "$demo/filemanager.jar" --bridge-jar "$demo/devtools-bridge-1.4.2.jar" \
    --copy-jre "$scripts/copy_jre.sh" --setup-desktop-entry "$scripts/setup_desktop_entry.sh" \
    --uninstall-script "$scripts/uninstall.sh"
  touch "$WORK/payload.complete"
fi

installer=$WORK/Tarvenix-6.18.1-installer
zipfile=$WORK/payload.zip
compile=("$BUILD/bin/tarvenix-compile" --quiet
  -D "launcher=$BUILD/bin/launcher" -D "engine=$BUILD/bin/tarvenix-engine"
  -D "graphical=$BUILD/bin/tarvenix-graphical.so"
  -D "bootstrap=$BUILD/bootstrap/classes" -D "resources=$ROOT/resources"
  -D "payload=$payload" --fixed-time 1710504000
  -o "$installer" "$ROOT/examples/tarvenix/tarvenix.xml")
printf -v compile_cmd '%q ' "${compile[@]}"
# zip adds to an existing archive: start each run from none.
printf -v zip_cmd 'cd %q && zip -r -6 -q %q .' "$payload" "$zipfile"

echo "payload: $(du -sb "$payload" | cut -f1) bytes in $(find "$payload" -type f | wc -l) files"
json=$WORK/hyperfine.json
hyperfine --warmup 1 --runs "$RUNS" --export-json "$json" \
  --prepare "rm -f $(printf %q "$zipfile")" \
  -n tarvenix-compile "$compile_cmd" -n "zip -r -6" "$zip_cmd"

python3 - "$json" "$installer" "$zipfile" <<'PY'
import json, os, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours, theirs = runs["tarvenix-compile"], runs["zip -r -6"]
ours_size, zip_size = os.path.getsize(sys.argv[2]), os.path.getsize(sys.argv[3])
speed = theirs["mean"] / ours["mean"]
growth = 100.0 * (ours_size - zip_size) / zip_size
print(f"tarvenix-compile {ours['mean']:7.2f} s (+/- {ours['stddev'] or 0:.2f})  {ours_size:,} bytes")
print(f"zip -r -6        {theirs['mean']:7.2f} s (+/- {theirs['stddev'] or 0:.2f})  {zip_size:,} bytes")
print(f"speed: {speed:.2f}x zip (target >= 1.8)   size: {growth:+.2f}% of zip (target <= +2%)")
# On a shared machine the fastest runs are the least disturbed ones.
print(f"fastest runs: {min(theirs['times']) / min(ours['times']):.2f}x zip")
print("targets " + ("met" if speed >= 1.8 and growth <= 2.0 else "NOT met"))
PY

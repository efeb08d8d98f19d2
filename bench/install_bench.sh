#!/usr/bin/env bash
# Times an unattended installation of the full-scale Tarvenix payload beside
# the tools that unpack the same tree: tar xzf of a tar.gz (gzip -6), unzip of
# a zip, and cp -a of the unpacked tree. Prints each tool's time, the ratios
# the installer must meet (install <= 0.5 x tar xzf, <= 1.5 x cp -a) and the
# installer's peak memory.
#
#   bash bench/install_bench.sh            build, generate, measure
#
# Environment: BUILD (a Release tree, default build-bench), WORK (scratch
# space, about 8 GB, default /tmp/tarvenix-install-bench; kept between runs so
# that the payload and the archives are made once), RUNS (default 5),
# SKIP_BUILD=1 to use BUILD as it is.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
WORK=${WORK:-/tmp/tarvenix-install-bench}
RUNS=${RUNS:-5}

if [[ -z ${SKIP_BUILD:-} ]]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target install_bench tarvenix-compile tarvenix-payload launcher \
    tarvenix-engine bootstrap_classes jre tarvenix_demo_payload
fi
mkdir -p "$WORK"

# The full-scale payload and the installer file made from it.
payload=$BUILD/examples/tarvenix/payload-full
if [[ ! -f $payload/.complete ]]; then
  cmake --build "$BUILD" --target tarvenix_demo_payload_full
  touch "$payload/.complete"
fi
installer=$WORK/Tarvenix-full-installer
if [[ ! -f $installer ]]; then
  mapfile -t args < "$BUILD/examples/tarvenix/installer-args.txt"
  for i in "${!args[@]}"; do
    [[ ${args[$i]} == payload=* ]] && args[$i]=payload=$payload
  done
  "$BUILD/bin/tarvenix-compile" --quiet -o "$installer.part" "${args[@]}"
  mv "$installer.part" "$installer"
fi

bench=$BUILD/bin/install_bench
# The tree as the installer leaves it, and the same tree in the other formats.
tree=$WORK/tree
if [[ ! -f $WORK/tree.zip ]]; then
  rm -rf "$tree" "$WORK/tree.tar.gz"
  "$bench" --archive "$installer" --install-path "$tree" --skip-programs
  tar -C "$tree" -cf - . | gzip -6 > "$WORK/tree.tar.gz"
  (cd "$tree" && zip -q -r -6 "$WORK/tree.zip.part" .)
  mv "$WORK/tree.zip.part" "$WORK/tree.zip"
fi
echo "tree: $(du -sh --apparent-size "$tree" | cut -f1), $(find "$tree" -type f | wc -l) files;" \
  "installer $(du -h --apparent-size "$installer" | cut -f1)," \
  "tar.gz $(du -h --apparent-size "$WORK/tree.tar.gz" | cut -f1)," \
  "zip $(du -h --apparent-size "$WORK/tree.zip" | cut -f1)"

out=$WORK/out
# Each run starts from an empty target with no dirty pages left by the last one.
prepare="rm -rf '$out' && mkdir -p '$out' && sync"
hyperfine --runs "$RUNS" --warmup 1 --prepare "$prepare" --export-json "$WORK/times.json" \
  -n install "'$bench' --archive '$installer' --install-path '$out/inst' --skip-programs" \
  -n "tar xzf" "tar -xzf '$WORK/tree.tar.gz' -C '$out'" \
  -n "unzip" "unzip -q -o '$WORK/tree.zip' -d '$out'" \
  -n "cp -a" "cp -a --reflink=never '$tree' '$out/copy'"

python3 - "$WORK/times.json" <<'EOF'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
install = results["install"]["median"]
for name in ("tar xzf", "unzip", "cp -a"):
    other = results[name]["median"]
    print(f"install / {name}: {install:.3f} s / {other:.3f} s = {install / other:.2f}")
tar, cp = results["tar xzf"]["median"], results["cp -a"]["median"]
print(f"limits: <= 0.5 x tar xzf: {'met' if install <= 0.5 * tar else 'NOT met'}; "
      f"<= 1.5 x cp -a: {'met' if install <= 1.5 * cp else 'NOT met'}")
EOF

rm -rf "$out" && mkdir -p "$out" && sync
/usr/bin/time -v "$bench" --archive "$installer" --install-path "$out/inst" --skip-programs \
  2> "$WORK/time.txt"
grep -E "Maximum resident|Elapsed" "$WORK/time.txt"

# The whole unattended installation, programs included: chmod, copy_jre.sh
# (the runtime beside the installer), the desktop entry (into a scratch home),
# the plug-in's self-installation on the runtime.
rm -rf "$out" "$WORK/home" && mkdir -p "$out" "$WORK/home"
[[ -d $WORK/jre ]] || cp -a "$BUILD/dist/jre" "$WORK/jre"
(cd "$WORK" && HOME=$WORK/home JAVA_TOOL_OPTIONS=-Duser.home=$WORK/home \
  /usr/bin/time -f "with programs: %e s, peak %M KB" \
  "$bench" --archive "$installer" --install-path "$out/inst" --java-home "$WORK/jre")
rm -rf "$out"

#!/usr/bin/env bash
# The test command and the demo must never share a build tree: a demo built in
# the tests' tree would wrap the sanitizer engine into the installer it starts.
# The scripts run on a copy of scripts/ with cmake, ctest, git and clang-format
# replaced by recorders, so only the directories each script asks for are seen.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree" "$work/bin"
cp -r "$repo/scripts" "$work/tree/scripts"
log=$work/calls

cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
# Configure: "-S . -B DIR ARGS..."; build: "--build DIR ...".
if [ "$1" = "--build" ]; then
  echo "build $2" >>"$CALLS"
  mkdir -p "$2/dist"
  printf '#!/bin/sh\necho "installer of %s"\n' "$2" >"$2/dist/Tarvenix-6.18.1-installer"
  chmod +x "$2/dist/Tarvenix-6.18.1-installer"
  exit 0
fi
dir=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -B) dir=$2; shift 2 ;;
    -S) shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
mkdir -p "$dir"
echo "configure $dir ${args[*]}" >>"$CALLS"
EOF
# shellcheck disable=SC2016  # expanded by the recorder, not here
printf '#!/bin/sh\necho "ctest in $(basename "$PWD")" >>"$CALLS"\n' >"$work/bin/ctest"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/git"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/clang-format"
chmod +x "$work/bin/"*

export CALLS=$log PATH="$work/bin:$PATH"
(cd "$work/tree" && bash scripts/test.sh >/dev/null)
test_dirs=$(awk '$1 == "configure" { print $2 }' "$log" | sort -u)
: >"$log"
demo_out=$(cd "$work/tree" && bash scripts/demo.sh -console)
demo_configure=$(awk '$1 == "configure"' "$log")
demo_dir=$(awk '$1 == "configure" { print $2 }' "$log")

fail() {
  echo "FAIL: $*" >&2
  echo "test.sh configured: $test_dirs" >&2
  echo "demo.sh: $demo_configure / $demo_out" >&2
  exit 1
}
[ -n "$test_dirs" ] || fail "test.sh configured no build tree"
if [ -z "$demo_dir" ] || [ "$(echo "$demo_dir" | wc -l)" -ne 1 ]; then
  fail "demo.sh configured no single build tree"
fi
if echo "$test_dirs" | grep -qxF "$demo_dir"; then
  fail "demo.sh builds in $demo_dir, which the test command also builds in"
fi
case "$demo_configure" in
  *SANITIZE*) fail "the demo's build asks for a sanitizer" ;;
esac
[ "$demo_out" = "installer of $demo_dir" ] || fail "demo.sh did not start the installer of its own tree"
echo "test command: $(echo "$test_dirs" | tr '\n' ' '); demo: $demo_dir"

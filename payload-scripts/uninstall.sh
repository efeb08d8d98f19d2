#!/usr/bin/env bash
# Starts the uninstaller. It removes the installation directory, runtime
# included, so it runs on a copy of the installed runtime in a fresh temporary
# directory. The copy (tens of megabytes) goes again once the uninstaller has
# ended, whatever its status, also when this script is interrupted.

src_dir="$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" >/dev/null && pwd)"
echo "src_dir = " "$src_dir"
tmp_dir="$(mktemp -d "${TMPDIR:-/tmp}/qxuninst-XXXXXXXXXX")"
echo "tmp_dir= $tmp_dir"
if [ ! -d "$tmp_dir" ]; then
  exit 1
fi
trap 'rm -rf -- "$tmp_dir"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
cp -R -P -p "$(dirname -- "$src_dir")/jre" "$tmp_dir/jre" || exit
"$tmp_dir/jre/bin/java" -jar "$src_dir/uninstaller.jar" "$@"

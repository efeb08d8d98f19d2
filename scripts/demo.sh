#!/usr/bin/env bash
# Set-up, build in build-demo/ (never the sanitizer build of the tests,
# which lives in build/), then start the demo installer of build-demo/dist.
#
# With arguments, on a desktop or on a terminal, they go to the installer as a
# user would give them: without arguments on a desktop (DISPLAY or
# WAYLAND_DISPLAY set) the graphical wizard, on a terminal the console
# installation. Without either and without arguments, an unattended installation into
# build-demo/demo/Tarvenix shows the whole chain, with a home directory of its own
# under build-demo/demo so that nothing outside the build is touched; the installed
# product is then started once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build="build-demo"
TARVENIX_BUILD_DIR=$build bash scripts/build.sh
root=$PWD
installer=$root/$build/dist/Tarvenix-6.18.1-installer
if [ ! -x "$installer" ]; then
  echo "demo.sh: $installer: not built although the build succeeded" >&2
  exit 1
fi
if [ $# -gt 0 ]; then
  exec "$installer" "$@"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$installer"
fi
if [ -t 0 ]; then
  exec "$installer" -console
fi

demo=$root/$build/demo
rm -rf "$demo"
mkdir -p "$demo/home" "$demo/tmp"
target=$demo/Tarvenix
cat >"$demo/auto-install.xml" <<XML
<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<AutomatedInstallation langpack="eng">
  <com.bv.lumivane.install.QXHTMLHelloPanel id="readme"/>
  <com.bv.lumivane.install.QXLicensePanel id="licence.panel"/>
  <com.bv.lumivane.install.QXAnalyticsPanel id="analytics.panel"/>
  <com.bv.lumivane.install.QXTargetPanel id="target.panel">
    <installpath>$target</installpath>
  </com.bv.lumivane.install.QXTargetPanel>
  <com.bv.lumivane.install.QXShortcutPanel id="shortcut.panel"/>
  <com.bv.lumivane.install.QXInstallPanel id="install.panel"/>
  <com.bv.lumivane.install.QXFinishPanel id="finish.panel"/>
</AutomatedInstallation>
XML
export HOME=$demo/home TMPDIR=$demo/tmp JAVA_TOOL_OPTIONS="-Duser.home=$demo/home"
"$installer" "$demo/auto-install.xml"
echo
echo "Installed into $target; its product says:"
cd "$demo"
"$target/Tarvenix" sample.ioc | tail -n 2
echo "Uninstall with: HOME=$demo/home JAVA_TOOL_OPTIONS=-Duser.home=$demo/home $target/Uninstaller/uninstall.sh -f"

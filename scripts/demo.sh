#!/usr/bin/env bash
# Set-up, build, then start the demo installer of build/dist with the user's arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build/dist
if [ -x ./Tarvenix-6.18.1-installer ]; then
  exec ./Tarvenix-6.18.1-installer "$@"
fi
# Until the installer file is built, show the launcher's real chain instead.
exec ./launcher-chain-demo "$@"

#!/usr/bin/env bash
# Set-up, build, then start the demo installer of build/dist with the user's arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build/dist
exec ./Tarvenix-6.18.1-installer "$@"

#!/bin/sh
# Post-installation step: records where the product was installed.
set -eu
printf 'installed in %s\n' "$1" >"$1/setup.log"

#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need.
# Idempotent and quiet when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache clang libclang-rt-14-dev lld
  libc6-dev zlib1g-dev libpugixml-dev libedit-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless
  unzip zip python3 file lsof desktop-file-utils shellcheck
  hyperfine pigz time clang-format
  # The graphical module, and what its tests and screenshots run it under:
  # a virtual X server, input events, window grabs, a private session bus
  # with the accessibility bus, and the AT-SPI client that reads the tree.
  libgtk-3-dev adwaita-icon-theme fonts-dejavu-core
  xvfb xauth x11-utils xdotool imagemagick
  dbus dbus-x11 at-spi2-core python3 python3-gi python3-pyatspi gir1.2-atspi-2.0
  gir1.2-gtk-3.0
  # gio launch: starts a desktop entry as a desktop does (the uninstaller's).
  libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. As root, run:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

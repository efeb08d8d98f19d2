#!/usr/bin/env bash
# Copies the Java runtime delivered beside the installer into the installation
# directory, the parent of this script's directory. The installer runs this
# once after unpacking, from its own directory, so "jre" in the current
# directory is the runtime delivered next to the installer file; then it
# deletes the script. Fails when there is no "jre" there.

DIR="$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" >/dev/null && pwd)"
echo "COPY JRE....."
echo "DIR= " "$DIR"
echo "MYPWD= " "$PWD"

install_dir="$(dirname -- "$DIR")"
# The destination is the installation directory itself, not "$install_dir/jre":
# over a runtime left by an earlier installation, cp then copies file by file
# into it instead of nesting a second "jre" inside. -f because the runtime's
# own files include read-only ones, which cp could not overwrite otherwise.
cp -R -P -p -f jre "$install_dir" || exit
chmod +x "$install_dir/jre/bin/java"

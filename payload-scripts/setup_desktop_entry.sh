#!/usr/bin/env bash
# Adds the product to the user's application menu: writes the desktop entry
# beside this script (in the installation directory), installs it into
# ~/.local/share/applications and removes this copy. The entry starts the
# product's archive with the installed runtime, without the launcher. The
# installer runs this once after unpacking, then deletes the script.
#
# The installation directory is written into the Icon and Exec values so that
# any directory name survives the desktop entry format:
# - Every value is a string, whose reader undoes the escapes \\ \n \t \r first;
#   a backslash or control character in the directory is escaped that way.
# - Exec then splits its value into arguments. A path holding a reserved
#   character (a blank, a quote, $, a parenthesis, ...) is one argument only
#   when enclosed in double quotes, with " ` $ and \ escaped by a backslash
#   inside them; and % starts a field code, so a literal one is written %%.
#   A directory without such characters gives the plain "Exec=DIR/jre/bin/java
#   -jar DIR/Tarvenix" line, unquoted.
# - Icon is a single path, not split: blanks stay as they are, unquoted.

DIR="$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" >/dev/null && pwd)"
ENTRY="$DIR/com-bv-lumivane-maingui-Tarvenix.desktop"

# Prints $1 escaped as a desktop entry string value.
string_value() {
  local s=${1//\\/\\\\}
  s=${s//$'\n'/\\n}
  s=${s//$'\t'/\\t}
  s=${s//$'\r'/\\r}
  printf '%s' "$s"
}

# Prints $1 as one argument of the Exec key, before string escaping.
exec_argument() {
  local reserved=$' \t\n"\'\\><~|&;$*?#()`'
  local a=${1//%/%%}
  if [[ $a == *["$reserved"]* ]]; then
    a=${a//\\/\\\\}
    a=${a//\"/\\\"}
    a=${a//\`/\\\`}
    a=${a//\$/\\\$}
    a="\"$a\""
  fi
  printf '%s' "$a"
}

# A missing earlier entry only draws rm's complaint on stderr.
rm "$ENTRY"
: >"$ENTRY"
{
  echo "[Desktop Entry]"
  echo "Encoding=UTF-8"
  echo "Version=1.0"
  echo "Name=Tarvenix"
  echo "Comment=Tarvenix Interpreter"
  echo "Terminal=false"
  echo "Type=Application"
  printf 'Icon=%s\n' "$(string_value "$DIR/help/Tarvenix.png")"
  printf 'Exec=%s\n' "$(string_value "$(exec_argument "$DIR/jre/bin/java") -jar $(exec_argument "$DIR/Tarvenix")")"
} >>"$ENTRY"

desktop-file-install --dir="$HOME/.local/share/applications" "$ENTRY"
status=$?
rm "$ENTRY"
# A failed installation must not pass for a success: the installer asks the
# user what to do when this script fails.
exit "$status"

/*
 * Reads the uninstaller's switches into a struct and holds the matching usage text; a new switch
 * has to be added to both.
 */
#include "framework/uninstall/uninstaller_command_line.h"

namespace tarvenix {

bool ParseUninstallerCommandLine(const std::vector<std::string>& args, UninstallerCommandLine* out,
                                 std::string* err) {
  *out = {};
  // Order and repetition do not matter. With {"-f", "-x"} the call fails, yet out->force is
  // already true.
  for (const std::string& arg : args) {
    if (arg == "-f" || arg == "-force") {
      out->force = true;
    } else if (arg == "-c" || arg == "-console") {
      out->console = true;
    } else {
      *err = "Unknown uninstaller argument: " + arg;
      return false;
    }
  }
  return true;
}

std::string UninstallerUsage() {
  return "Usage: uninstall.sh [-f] [-c]\n"
         "  -f, -force     uninstall without asking for confirmation\n"
         "  -c, -console   use the text console\n";
}

}  // namespace tarvenix

#ifndef FRAMEWORK_UNINSTALL_UNINSTALLER_COMMAND_LINE_H_
#define FRAMEWORK_UNINSTALL_UNINSTALLER_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace tarvenix {

// The uninstaller's own options, the user's arguments of the hand-over:
//   -f, -force     uninstall without the confirmation question
//   -c, -console   the text console, also where a display would show the
//                  uninstaller's window
struct UninstallerCommandLine {
  bool force = false;
  bool console = false;
};

// False with *err naming the first argument it does not know.
bool ParseUninstallerCommandLine(const std::vector<std::string>& args, UninstallerCommandLine* out,
                                 std::string* err);

// The usage text, ended by a line end.
std::string UninstallerUsage();

}  // namespace tarvenix

#endif  // FRAMEWORK_UNINSTALL_UNINSTALLER_COMMAND_LINE_H_

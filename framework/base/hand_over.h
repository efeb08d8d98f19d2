#ifndef FRAMEWORK_BASE_HAND_OVER_H_
#define FRAMEWORK_BASE_HAND_OVER_H_

#include <map>
#include <string>
#include <vector>

namespace tarvenix {

// The engine's command line: what the Java bootstrap hands over after it has
// extracted the engine from the running archive. The same flags start the
// engine directly, without Java (tests, debugging).
//
//   tarvenix-engine --mode install|uninstall
//                   --archive PATH --java-home PATH
//                   --property NAME=VALUE ...
//                   -- USER-ARGUMENTS...
//
// Every option takes its value as the next argument ("--mode install", never
// "--mode=install"), so a value may hold anything, '=' and leading dashes too.
// --mode, --archive and --java-home appear exactly once each. --property is
// given once for each name of kRequiredProperties and at most once for each
// name of kOptionalProperties (the runtime passes those only when they are
// set); no other name is accepted. Only the first '=' separates a property's
// name from its value. "--" ends the options; everything after it is passed
// on untouched as the user's arguments. Without "--" there are no user
// arguments, and any argument that is not an option is an error.
//
// The bootstrap classes and the engine are built together, but they are two
// programs in two languages: this form is the contract between them and must
// only change on both sides at once.
struct HandOver {
  enum class Mode { kInstall, kUninstall };

  Mode mode = Mode::kInstall;
  std::string archive;                            // the running installer or uninstaller archive
  std::string java_home;                          // the runtime's java.home
  std::map<std::string, std::string> properties;  // runtime property name -> value
  std::vector<std::string> user_args;
};

// The runtime properties the bootstrap always passes.
inline constexpr const char* kRequiredProperties[] = {
    "java.version", "sun.arch.data.model", "os.name",       "os.arch",
    "user.home",    "user.name",           "file.separator"};
// The runtime properties passed only when set on the runtime's command line.
inline constexpr const char* kOptionalProperties[] = {"INSTALL_PATH", "MULTIINSTANCE"};

// Parses argv[1..argc-1] (argv[0], the program, is skipped) into *out. On a
// malformed command line returns false with *err saying which argument is
// wrong or which option is missing; *out is then unspecified.
bool ParseHandOver(int argc, char** argv, HandOver* out, std::string* err);

// "install" or "uninstall", as the --mode flag spells it.
const char* ModeName(HandOver::Mode mode);

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_HAND_OVER_H_

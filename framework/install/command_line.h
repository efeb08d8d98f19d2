#ifndef FRAMEWORK_INSTALL_COMMAND_LINE_H_
#define FRAMEWORK_INSTALL_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "framework/unpack/install_data.h"

namespace tarvenix {

// The installer's own command line: the user's arguments as the launcher and
// the bootstrap pass them on.
//
//   -console                 interactive installation on the text console
//   -options FILE            console installation from a properties file
//   -options-system          console installation from the runtime properties
//   -options-auto FILE       as -options FILE, runtime properties winning
//   -options-template FILE   writes a properties template and ends
//   -auto                    unattended installation (needs an answer file)
//   -defaults-file FILE      properties that set installer variables first
//   -language CODE           language of the texts (three letters, "eng")
//   -logfile FILE            writes the log to FILE instead of the error stream
//   -debug                   log from the fine level on
//   -trace                   log from the finest level on
//   -stacktrace              extra detail on failures
//   -media DIR               directory of installation media (accepted, unused)
//   -verify                  checks the installer file and ends
//   -help, --help, -h, -?    prints the usage and ends
//   -version, --version      prints the product's and the installer's version
//   anything else            an answer file: unattended installation
//
// No mode-selecting argument (only the logging ones, or none) asks for the
// graphical installer. Options are matched exactly and take their value from
// the next argument. A request for help or the version wins over everything
// else on the line (the value of an option excepted), so that it is answered
// even where the rest would be refused.
struct CommandLine {
  enum class Action {
    kGraphical,        // nothing selected a mode
    kConsole,          // -console
    kProperties,       // -options / -options-system / -options-auto
    kOptionsTemplate,  // -options-template
    kAutomated,        // an answer file
    kVerify,           // -verify
    kHelp,             // -help and its spellings
    kVersion,          // -version, --version
  };

  Action action = Action::kGraphical;
  std::string options_file;     // -options, -options-auto, -options-template
  bool system_options = false;  // -options-system, -options-auto
  std::string answer_file;      // kAutomated
  std::string defaults_file;    // empty: none
  std::string language;         // empty: the installer's default
  std::string log_file;         // empty: the error stream
  bool debug = false;
  bool trace = false;
  bool stacktrace = false;
  std::string media_dir;

  // What getInstallerMode() reports for this command line: graphical,
  // unattended, or console (interactive, properties and template alike).
  InstallerMode mode() const;
};

// Parses the user's arguments. A contradictory or incomplete command line
// gives false with *err saying which argument is wrong.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* err);

// The usage text, several lines ending in a line feed.
std::string CommandLineUsage();

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_COMMAND_LINE_H_

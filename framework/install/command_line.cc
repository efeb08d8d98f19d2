/*
 * Turns the argument list into one CommandLine in two passes over the same vector. The first pass
 * looks only for a help or version request and returns at once when it finds one. The second fills
 * the fields: SetAction decides whether a mode may join the one already chosen, and TakeValue
 * consumes the argument after an option. The chosen action stays in a local ActionSource until the
 * end, because whether -auto has its answer file is known only after the last argument.
 */
#include "framework/install/command_line.h"

#include <string_view>

namespace tarvenix {
namespace {

// Which option set the current action, for the message about a second one.
struct ActionSource {
  CommandLine::Action action = CommandLine::Action::kGraphical;
  std::string by;  // the option or answer file that chose it
};

// kGraphical in `source` means that no mode is chosen yet. The first mode takes the place and a
// later one is refused, even the same one again: -options p -options q fails. Only console and
// properties combine, in either order, and the result is properties.
bool SetAction(CommandLine::Action action, const std::string& by, ActionSource* source,
               std::string* err) {
  using Action = CommandLine::Action;
  // A properties installation is a console installation: saying -console too is no conflict.
  if ((source->action == Action::kConsole && action == Action::kProperties) ||
      (source->action == Action::kProperties && action == Action::kConsole)) {
    // Taking over the name as well makes a later conflict name the properties option: -console
    // -options p a.xml reports 'a.xml' against '-options'.
    if (action == Action::kProperties) *source = {action, by};
    return true;
  }
  if (source->action != Action::kGraphical) {
    *err = "'" + by + "' cannot be combined with '" + source->by + "'";
    return false;
  }
  source->action = action;
  source->by = by;
  return true;
}

// On success *i has moved from the option to its value, so the caller's loop goes on after the
// value. The value is taken as it stands, even with a leading dash: -logfile -debug names a log
// file called -debug.
bool TakeValue(const std::vector<std::string>& args, size_t* i, std::string* value,
               std::string* err) {
  const std::string& option = args[*i];
  if (*i + 1 >= args.size()) {
    *err = "option " + option + " needs a value";
    return false;
  }
  // A filled field is the only sign of an earlier use, which works because empty values are
  // refused below.
  if (!value->empty()) {
    *err = "option " + option + " given twice";
    return false;
  }
  *value = args[++*i];
  if (value->empty()) {
    *err = "option " + option + " needs a non-empty value";
    return false;
  }
  return true;
}

// Must list exactly the options that ParseCommandLine hands to TakeValue. If -media were left out,
// -media -help would be taken for a help request.
bool TakesValue(const std::string& arg) {
  return arg == "-options" || arg == "-options-auto" || arg == "-options-template" ||
         arg == "-defaults-file" || arg == "-language" || arg == "-logfile" || arg == "-media";
}

bool IsHelp(const std::string& arg) {
  return arg == "-help" || arg == "--help" || arg == "-h" || arg == "-?";
}

bool IsVersion(const std::string& arg) { return arg == "-version" || arg == "--version"; }

}  // namespace

InstallerMode CommandLine::mode() const {
  switch (action) {
    case Action::kGraphical:
      return InstallerMode::kGraphical;
    case Action::kAutomated:
      return InstallerMode::kAutomated;
    case Action::kConsole:
    case Action::kProperties:
    case Action::kOptionsTemplate:
    case Action::kVerify:
    case Action::kHelp:
    case Action::kVersion:
      return InstallerMode::kConsole;
  }
  return InstallerMode::kConsole;
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* err) {
  *out = CommandLine();
  for (size_t i = 0; i < args.size(); ++i) {
    if (TakesValue(args[i])) {
      // Steps over the value, so -options -help asks for no help. For an option at the end this
      // moves past the vector; the loop ends and the second pass reports the missing value.
      ++i;
    } else if (IsHelp(args[i]) || IsVersion(args[i])) {
      out->action = IsHelp(args[i]) ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
      return true;
    }
  }
  ActionSource source;
  bool auto_flag = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-console") {
      if (!SetAction(CommandLine::Action::kConsole, arg, &source, err)) return false;
    } else if (arg == "-options" || arg == "-options-auto" || arg == "-options-template") {
      CommandLine::Action action = arg == "-options-template"
                                       ? CommandLine::Action::kOptionsTemplate
                                       : CommandLine::Action::kProperties;
      if (!SetAction(action, arg, &source, err)) return false;
      if (!TakeValue(args, &i, &out->options_file, err)) return false;
      out->system_options = arg == "-options-auto";
    } else if (arg == "-verify") {
      if (!SetAction(CommandLine::Action::kVerify, arg, &source, err)) return false;
    } else if (arg == "-options-system") {
      if (!SetAction(CommandLine::Action::kProperties, arg, &source, err)) return false;
      out->system_options = true;
    } else if (arg == "-auto") {
      if (auto_flag) {
        *err = "option -auto given twice";
        return false;
      }
      // Only noted here, since the answer file may come before or after: a.xml -auto is valid.
      auto_flag = true;
    } else if (arg == "-defaults-file") {
      if (!TakeValue(args, &i, &out->defaults_file, err)) return false;
    } else if (arg == "-language") {
      if (!TakeValue(args, &i, &out->language, err)) return false;
    } else if (arg == "-logfile") {
      if (!TakeValue(args, &i, &out->log_file, err)) return false;
    } else if (arg == "-media") {
      if (!TakeValue(args, &i, &out->media_dir, err)) return false;
    } else if (arg == "-debug") {
      out->debug = true;
    } else if (arg == "-trace") {
      out->trace = true;
    } else if (arg == "-stacktrace") {
      out->stacktrace = true;
    } else {
      if (arg.empty()) {
        *err = "an empty argument names no answer file";
        return false;
      }
      // A second answer file fails here, because kAutomated already holds the place.
      if (!SetAction(CommandLine::Action::kAutomated, arg, &source, err)) return false;
      out->answer_file = arg;
    }
  }
  // source.by is empty while the action is kGraphical, so that case needs a message of its own.
  if (auto_flag && source.action != CommandLine::Action::kAutomated) {
    *err = source.action == CommandLine::Action::kGraphical
               ? "-auto needs an answer file"
               : "'-auto' cannot be combined with '" + source.by + "'";
    return false;
  }
  // Assigned only on success: after a refusal out->action is still kGraphical, though other fields
  // may already be filled.
  out->action = source.action;
  return true;
}

// Nothing here is derived from the parser, so a new option has to be added to this text by hand.
std::string CommandLineUsage() {
  return "Usage: installer [options] [answer-file]\n"
         "  (no mode option)          graphical installation\n"
         "  -console                  interactive installation on the text console\n"
         "  -options FILE             console installation from a properties file\n"
         "  -options-system           console installation from the runtime properties\n"
         "  -options-auto FILE        as -options FILE, runtime properties (-D) winning\n"
         "  -options-template FILE    write a properties template to FILE and end\n"
         "  -auto ANSWER-FILE         unattended installation replaying ANSWER-FILE\n"
         "  ANSWER-FILE               the same: any other argument names an answer file\n"
         "  -defaults-file FILE       properties that set installer variables first\n"
         "  -language CODE            language of the texts (eng)\n"
         "  -logfile FILE             write the log to FILE instead of the error stream\n"
         "  -debug                    log from the fine level on\n"
         "  -trace                    log from the finest level on\n"
         "  -stacktrace               extra detail on failures\n"
         "  -media DIR                installation media directory (every pack is inside\n"
         "                            this installer; accepted and not used)\n"
         "  -verify                   check every entry of this installer file and end\n"
         "  -help, --help, -h, -?     print this usage and end\n"
         "  -version, --version       print the product's and the installer's version and end\n";
}

}  // namespace tarvenix

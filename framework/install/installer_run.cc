#include "framework/install/installer_run.h"

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/file_util.h"
#include "framework/base/dynamic_variables.h"
#include "framework/base/real_process_runner.h"
#include "framework/base/signal_cleanup.h"
#include "framework/base/start_directory.h"
#include "framework/base/temp_files.h"
#include "framework/console/console_prompt.h"
#include "framework/console/default_answer_prompt.h"
#include "framework/console/stream_prompt.h"
#include "framework/console/terminal_console.h"
#include "framework/files/answer_file.h"
#include "framework/files/properties_file.h"
#include "framework/install/automated_installer.h"
#include "framework/install/command_line.h"
#include "framework/install/console_installer.h"
#include "framework/install/graphical_frontend.h"
#include "framework/install/installation_rollback.h"
#include "framework/install/installer_verify.h"
#include "framework/install/installer_version.h"
#include "framework/install/instance_lock.h"
#include "framework/install/registry_installer_listener.h"
#include "framework/install/unpack_step.h"

namespace tarvenix {
namespace {

// The reason a command line cannot be used, then how to use it.
int UsageError(const std::string& reason) {
  std::string text = reason + "\n" + CommandLineUsage();
  (void)WriteAll(STDERR_FILENO, text.data(), text.size());
  return kExitFailed;
}

int PrintOut(const std::string& text) {
  return WriteAll(STDOUT_FILENO, text.data(), text.size()) ? kExitDone : kExitFailed;
}

// What the user sees of a failure that ends a graphical run before the
// wizard: a window, besides the line on the error stream.
constexpr char kInstallationErrorTitle[] = "Installation Error";

// The steps under way, outermost first: with -stacktrace a failure that ends
// the run is followed by them, so that it can be placed without a debugger.
class StepTrace {
 public:
  explicit StepTrace(bool enabled) : enabled_(enabled) {}
  // A graphical run shows failures in a message box too: someone who started
  // the installer from a file manager has no error stream to read.
  void ShowFailuresIn(Prompt* boxes) { boxes_ = boxes; }
  void Enter(std::string step) { steps_.push_back(std::move(step)); }
  void Leave() {
    if (!steps_.empty()) steps_.pop_back();
  }
  // Reports a failure that ends the run, then returns `status`.
  int Fail(const std::string& message, int status = kExitFailed) const {
    if (!message.empty()) PrintErrorLine(message);
    if (!message.empty() && boxes_ != nullptr) {
      boxes_->Message(Prompt::Type::kError, kInstallationErrorTitle, message);
    }
    if (enabled_) {
      for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
        PrintErrorLine("    during: " + *it);
    }
    return status;
  }

 private:
  bool enabled_;
  Prompt* boxes_ = nullptr;
  std::vector<std::string> steps_;
};

void ConfigureLogger(const CommandLine& cl, Logger* logger) {
  LogLevel level = cl.trace ? LogLevel::kFinest : cl.debug ? LogLevel::kFine : LogLevel::kWarning;
  std::string warning;
  if (!cl.log_file.empty()) {
    // A file has room for the information lines too.
    LogLevel file_level = level == LogLevel::kWarning ? LogLevel::kInfo : level;
    if (logger->LogToFile(cl.log_file, file_level, &warning)) {
      logger->LogToStderr(LogLevel::kSevere);
    } else {
      logger->LogToStderr(level);
    }
  } else {
    logger->LogToStderr(level);
  }
  logger->SetPassedOverToStderr(cl.stacktrace);
  if (!warning.empty()) logger->Warning(warning);
}

// Help, the version and the check of the file need no installation: nothing
// is locked, logged or started. Nullopt for every other action.
std::optional<int> AnswerWithoutInstalling(const CommandLine& cl, const std::string& archive,
                                           std::string* err) {
  switch (cl.action) {
    case CommandLine::Action::kHelp:
      return PrintOut(CommandLineUsage());
    case CommandLine::Action::kVersion: {
      std::string lines;
      if (!VersionLines(archive, &lines, err)) {
        PrintErrorLine(*err);
        return kExitFailed;
      }
      return PrintOut(lines);
    }
    case CommandLine::Action::kVerify: {
      const VerifyReport report = VerifyInstallerFile(archive);
      std::string text = "Checking " + archive + "\n";
      for (const std::string& failure : report.failures) text += failure + "\n";
      text += report.Summary() + "\n";
      PrintOut(text);
      return report.sound() ? kExitDone : kExitFailed;
    }
    default:
      return std::nullopt;
  }
}

// The launcher has moved to the installer file's own directory: the files
// the user named count from where the user started it.
void CountFromStartDirectory(CommandLine* cl) {
  for (std::string* path :
       {&cl->options_file, &cl->answer_file, &cl->defaults_file, &cl->log_file, &cl->media_dir}) {
    *path = FromStartDirectory(*path);
  }
}

// Opens the graphical mode before the run writes anything. When it cannot be
// opened (no display, no toolkit on this machine) the console stands in on a
// terminal; otherwise the run ends with the returned status.
std::optional<int> OpenGraphicalMode(CommandLine* cl, const HandOver& hand_over,
                                     std::unique_ptr<GraphicalFrontend>* frontend) {
  if (cl->action != CommandLine::Action::kGraphical) return std::nullopt;
  std::string reason;
  *frontend = OpenGraphicalFrontend(hand_over, &reason);
  if (*frontend) return std::nullopt;
  if (::isatty(STDIN_FILENO) != 1) {
    PrintErrorLine("Graphical mode is not available (" + reason +
                   ") and no terminal is attached: start the installer with -console on a "
                   "terminal, or give an answer file.");
    return kExitFailed;
  }
  PrintErrorLine("Graphical mode is not available (" + reason + "); continuing in console mode.");
  cl->action = CommandLine::Action::kConsole;
  return std::nullopt;
}

// What the files named on the command line hold.
struct NamedFiles {
  pugi::xml_document answers;
  std::map<std::string, std::string> defaults;
  std::map<std::string, std::string> properties;
  std::vector<std::string> options_file_keys;  // the keys of the options file itself
};

// Files named on the command line are read first: a wrong name is told with
// the usage before anything else happens. False with the reason in `err`.
// A Java properties file named on the command line, as a map.
bool ReadPropertiesMap(const std::string& path, std::map<std::string, std::string>* out,
                       std::string* err) {
  PropertiesFile file;
  if (!PropertiesFile::Load(path, &file, err)) return false;
  *out = file.ToMap();
  return true;
}

bool ReadNamedFiles(const CommandLine& cl, const HandOver& hand_over, NamedFiles* files,
                    std::string* err) {
  if (cl.action == CommandLine::Action::kAutomated &&
      !ReadAnswerFile(cl.answer_file, &files->answers, err)) {
    return false;
  }
  if (!cl.defaults_file.empty() && !ReadPropertiesMap(cl.defaults_file, &files->defaults, err)) {
    *err = "cannot read the defaults file " + *err;
    return false;
  }
  if (cl.action == CommandLine::Action::kProperties) {
    if (!cl.options_file.empty() && !ReadPropertiesMap(cl.options_file, &files->properties, err)) {
      *err = "cannot read the options file " + *err;
      return false;
    }
    for (const auto& entry : files->properties) files->options_file_keys.push_back(entry.first);
    if (cl.system_options) {
      for (const auto& [name, value] : hand_over.properties) files->properties[name] = value;
    }
  }
  return true;
}

void DescribeRun(const CommandLine& cl, const HandOver& hand_over, InstallData* data) {
  data->mode = cl.mode();
  data->properties = SystemProperties(hand_over.properties);
  data->archive_path = hand_over.archive;
  data->java_home = hand_over.java_home;
}

// The language asked for when the installer has it, otherwise its own.
std::string ChooseLanguage(const std::vector<std::string>& languages, const std::string& asked,
                           Logger& logger) {
  std::string language = kInstallerLanguage;
  if (asked.empty()) return language;
  bool known = false;
  for (const std::string& l : languages) known = known || l == asked;
  if (known) return asked;
  logger.Warning("Language '" + asked + "' is not available; using " + language);
  return language;
}

// Opens the archive and loads what every page needs: the installation's
// records, the messages in the chosen language, the defaults file's variables.
bool StartUp(const HandOver& hand_over, const std::string& asked_language,
             const InstallerRunOptions& options, const NamedFiles& files, Logger& logger,
             StepTrace& trace, std::unique_ptr<InstallerArchive>* archive, InstallData* data,
             std::string* err) {
  trace.Enter("start-up from " + hand_over.archive);
  *archive = InstallerArchive::Open(hand_over.archive, err);
  if (!*archive) return false;
  const Resources& resources = (*archive)->resources();
  data->resources = &resources;
  if (!LoadInstallData(resources, options.startup, logger, data, err)) return false;
  std::vector<std::string> languages;
  if (!LoadLanguages(resources, &languages, err)) return false;
  const std::string language = ChooseLanguage(languages, asked_language, logger);
  if (!LoadMessages(resources, language, logger, &data->messages, err)) return false;
  for (const auto& [name, value] : files.defaults) data->variables.Set(name, value);
  trace.Leave();
  return true;
}

// Only the console and graphical forms have someone to ask.
bool AsksTheUser(const CommandLine& cl) {
  return cl.action == CommandLine::Action::kConsole || cl.action == CommandLine::Action::kGraphical;
}

// Who answers the installer's questions: a run from a file gets every
// question's default without reading its input; the graphical mode asks in
// dialogs, also before its frame exists.
struct RunPrompts {
  RunPrompts(const InstallData& data, bool asks, Console& console, GraphicalFrontend* frontend) {
    if (frontend != nullptr) {
      prompt = &frontend->prompt();
    } else if (data.mode == InstallerMode::kAutomated) {
      owned = std::make_unique<StreamPrompt>();
    } else if (asks) {
      owned = std::make_unique<ConsolePrompt>(console, data.messages);
    } else {
      shown = std::make_unique<ConsolePrompt>(console, data.messages);
      owned = std::make_unique<DefaultAnswerPrompt>(*shown);
    }
    if (owned) prompt = owned.get();
  }
  Prompt* prompt = nullptr;
  std::unique_ptr<Prompt> owned;
  std::unique_ptr<Prompt> shown;  // where a default answer is shown
};

// Takes the single-instance lock when the installer has one. Sets `locked`
// when this run holds it; a status when the run ends here.
std::optional<int> TakeInstanceLock(InstallData& data, Prompt* asking, const std::string& temp_dir,
                                    Logger& logger, StepTrace& trace, InstanceLock* lock,
                                    bool* locked) {
  std::optional<std::string> multi = data.properties.Get("MULTIINSTANCE");
  if (!data.info.is_single_instance) return std::nullopt;
  trace.Enter("single-instance lock");
  const std::string app_name = data.info.app_name.value_or("");
  const std::string path = LockFilePath(temp_dir, app_name);
  InstanceLock::Outcome outcome;
  if (MultiInstanceAllowed(multi ? &*multi : nullptr)) {
    // Other installers may run beside this one, an uninstaller may not:
    // the lock is still taken when free, so that none starts meanwhile.
    outcome = lock->TryAcquire(path, LockRole::kInstaller, logger);
    if (outcome == InstanceLock::Outcome::kHeld && lock->holder() == LockRole::kInstaller) {
      outcome = InstanceLock::Outcome::kSharedGoOn;
    }
  } else {
    outcome = lock->Acquire(path, asking, data.messages, data.variables, logger);
  }
  if (outcome == InstanceLock::Outcome::kDeclined) {
    logger.Info("Another installer is running; the user chose not to go on");
    return kExitDone;
  }
  if (outcome == InstanceLock::Outcome::kHeld) {
    return trace.Fail(lock->HeldMessage(app_name, LockRole::kInstaller));
  }
  *locked = outcome == InstanceLock::Outcome::kAcquired;
  trace.Leave();
  return std::nullopt;
}

// The services of one run and the context that hands them to the maker's
// code, pages and listeners.
struct RunServices {
  RunServices(InstallData& data, Logger& logger, Prompt* prompt, UiStyle* graphical_style,
              InstanceLock* held_lock, const std::string& temp_dir) {
    context.data = &data;
    context.logger = &logger;
    context.prompt = prompt;
    context.runner = &runner;
    context.housekeeper = &housekeeper;
    context.exit = &exit;
    context.ui_style = graphical_style != nullptr ? graphical_style : &ui_style;
    context.lock = held_lock;
    context.answers = &answer_record;
    context.rollback = &rollback;
    context.stop = &SignalCleanup::StopFlag();
    context.temp_dir = temp_dir;
  }
  RunServices(const RunServices&) = delete;
  RunServices& operator=(const RunServices&) = delete;

  RealProcessRunner runner;
  Housekeeper housekeeper;
  ExitRequest exit;
  NoUiStyle ui_style;
  AnswerFileWriter answer_record;
  InstallationRollback rollback;
  InstallerContext context;
};

// The listeners of "customData"; they may refer to their records.
struct InstallerListeners {
  std::vector<CustomDataRecord> custom_data;
  std::vector<std::unique_ptr<InstallerListener>> owned;
};

// Makes the listeners and initialises every listener of the run before any
// page. A status when the run ends here.
std::optional<int> StartListeners(const Resources& resources, const ListenerFactory& factory,
                                  RunServices& services, Logger& logger, StepTrace& trace,
                                  InstallerListeners* listeners, std::string* err) {
  trace.Enter("installer listeners");
  if (!LoadCustomData(resources, &listeners->custom_data, err) ||
      !CreateInstallerListeners(listeners->custom_data, factory, services.context,
                                &listeners->owned, err)) {
    return trace.Fail(*err);
  }
  for (auto& listener : listeners->owned) services.context.listeners.push_back(listener.get());
  for (InstallerListener* listener : services.context.listeners) {
    if (!listener->Initialise(err)) {
      if (std::optional<int> status = services.exit.status()) {
        // The listener has told the user already; a relaunch's status is not
        // a failure of ours.
        logger.Fine("A listener ended the installer with status " + std::to_string(*status) +
                    (err->empty() ? "" : ": " + *err));
        if (!services.exit.message().empty()) PrintErrorLine(services.exit.message());
        return *status;
      }
      return trace.Fail(*err);
    }
  }
  trace.Leave();
  return std::nullopt;
}

// A key of the options file that no page reads is most likely mistyped.
void WarnOfUnreadOptions(ConsoleInstaller& installer, const std::string& options_file,
                         const std::vector<std::string>& keys, Logger& logger) {
  OptionsTemplate read;
  if (keys.empty() || !installer.CollectOptions(&read)) return;
  const std::string warning = UnreadOptionsWarning(options_file, keys, read);
  if (!warning.empty()) {
    PrintErrorLine(warning);
    logger.Info(warning);
  }
}

// The pages in the mode the command line chose; the exit status.
int RunPages(const CommandLine& cl, const NamedFiles& files, InstallerContext& context,
             const PanelRegistry& pages, PageSequence& sequence, Console& console,
             GraphicalFrontend* frontend, Logger& logger) {
  switch (cl.action) {
    case CommandLine::Action::kAutomated:
      return AutomatedInstaller(context, pages, sequence, StdoutPrinter(), &PrintErrorLine)
          .Run(files.answers, files.defaults);
    case CommandLine::Action::kProperties: {
      ConsoleInstaller installer(context, pages, sequence, console);
      WarnOfUnreadOptions(installer, cl.options_file, files.options_file_keys, logger);
      return installer.RunWithProperties(files.properties);
    }
    case CommandLine::Action::kOptionsTemplate:
      return ConsoleInstaller(context, pages, sequence, console)
          .WriteOptionsTemplate(cl.options_file);
    case CommandLine::Action::kConsole:
      return ConsoleInstaller(context, pages, sequence, console).Run();
    case CommandLine::Action::kGraphical:
      // The command line asked for it and it opened, or the console stood in.
      return frontend->RunWizard(context, pages, sequence);
    case CommandLine::Action::kVerify:
    case CommandLine::Action::kHelp:
    case CommandLine::Action::kVersion:
      break;  // answered before start-up
  }
  return kExitDone;
}

// Everything from start-up on, once the command line and the files it names
// have been read.
int Install(const CommandLine& cl, const NamedFiles& files, const HandOver& hand_over,
            const InstallerRegistrations& registrations, const InstallerRunOptions& options,
            GraphicalFrontend* frontend, Logger& logger, std::string* err) {
  StepTrace trace(cl.stacktrace);
  if (frontend != nullptr) trace.ShowFailuresIn(&frontend->prompt());
  InstallData data;
  DescribeRun(cl, hand_over, &data);
  std::unique_ptr<InstallerArchive> archive;
  if (!StartUp(hand_over, cl.language, options, files, logger, trace, &archive, &data, err)) {
    return trace.Fail(*err);
  }

  TerminalConsole console(stdin, stdout, options.line_editing);
  const bool asks = AsksTheUser(cl);
  RunPrompts prompts(data, asks, console, frontend);
  const std::string temp_dir = TemporaryDirectory();
  InstanceLock lock;
  bool locked = false;
  if (std::optional<int> end = TakeInstanceLock(data, asks ? prompts.prompt : nullptr, temp_dir,
                                                logger, trace, &lock, &locked)) {
    return *end;
  }

  RunServices services(data, logger, prompts.prompt,
                       frontend != nullptr ? &frontend->ui_style() : nullptr,
                       locked ? &lock : nullptr, temp_dir);
  ListenerFactory listener_factory;
  PanelRegistry pages;
  // The framework's own listeners first: the maker's registrations may
  // replace them (with conditions of the maker's own, say).
  RegisterRegistryInstallerListener(&listener_factory, BuiltInConditions(data.properties));
  if (registrations) registrations(services.context, listener_factory, pages);
  InstallerListeners listeners;
  if (std::optional<int> end = StartListeners(archive->resources(), listener_factory, services,
                                              logger, trace, &listeners, err)) {
    return *end;
  }

  std::vector<DynamicVariableRecord> dynamic_records;
  if (!LoadDynamicVariables(archive->resources(), &dynamic_records, err)) {
    return trace.Fail(*err);
  }
  ConditionEvaluator conditions = BuiltInConditions(data.properties);
  DynamicVariables dynamic(std::move(dynamic_records), conditions);
  PageSequence sequence(services.context, dynamic, conditions);
  const int status =
      RunPages(cl, files, services.context, pages, sequence, console, frontend, logger);
  services.housekeeper.RunCleanups();
  return status;
}

}  // namespace

int RunInstaller(const HandOver& hand_over, const InstallerRegistrations& registrations,
                 const InstallerRunOptions& options) {
  CommandLine cl;
  std::string err;
  if (!ParseCommandLine(hand_over.user_args, &cl, &err)) return UsageError(err);
  if (std::optional<int> answered = AnswerWithoutInstalling(cl, hand_over.archive, &err)) {
    return *answered;
  }
  CountFromStartDirectory(&cl);
  std::unique_ptr<GraphicalFrontend> frontend;
  if (std::optional<int> refused = OpenGraphicalMode(&cl, hand_over, &frontend)) return *refused;
  Logger logger;
  ConfigureLogger(cl, &logger);
  if (!cl.media_dir.empty()) {
    logger.Info("Media directory " + cl.media_dir + " not used: every pack is in the installer");
  }
  NamedFiles files;
  if (!ReadNamedFiles(cl, hand_over, &files, &err)) return UsageError(err);
  SignalCleanup::InstallHandlers();
  return Install(cl, files, hand_over, registrations, options, frontend.get(), logger, &err);
}

}  // namespace tarvenix

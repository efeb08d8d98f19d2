#include "framework/install/installer_run.h"

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/file_util.h"
#include "framework/files/answer_file.h"
#include "framework/install/automated_installer.h"
#include "framework/install/command_line.h"
#include "framework/install/console_installer.h"
#include "framework/console/console_prompt.h"
#include "framework/console/default_answer_prompt.h"
#include "framework/base/dynamic_variables.h"
#include "framework/install/installation_rollback.h"
#include "framework/install/installer_verify.h"
#include "framework/install/installer_version.h"
#include "framework/install/instance_lock.h"
#include "framework/files/properties_file.h"
#include "framework/base/real_process_runner.h"
#include "framework/base/signal_cleanup.h"
#include "framework/base/start_directory.h"
#include "framework/console/stream_prompt.h"
#include "framework/base/temp_files.h"
#include "framework/console/terminal_console.h"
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

// The steps under way, outermost first: with -stacktrace a failure that ends
// the run is followed by them, so that it can be placed without a debugger.
class StepTrace {
 public:
  explicit StepTrace(bool enabled) : enabled_(enabled) {}
  void Enter(std::string step) { steps_.push_back(std::move(step)); }
  void Leave() {
    if (!steps_.empty()) steps_.pop_back();
  }
  // Reports a failure that ends the run, then returns `status`.
  int Fail(const std::string& message, int status = kExitFailed) const {
    if (!message.empty()) PrintErrorLine(message);
    if (enabled_) {
      for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
        PrintErrorLine("    during: " + *it);
    }
    return status;
  }

 private:
  bool enabled_;
  std::vector<std::string> steps_;
};

void ConfigureLogger(const CommandLine& cl, Logger* logger, std::string* warning) {
  LogLevel level = cl.trace ? LogLevel::kFinest : cl.debug ? LogLevel::kFine : LogLevel::kWarning;
  if (!cl.log_file.empty()) {
    // A file has room for the information lines too.
    LogLevel file_level = level == LogLevel::kWarning ? LogLevel::kInfo : level;
    if (logger->LogToFile(cl.log_file, file_level, warning)) {
      logger->LogToStderr(LogLevel::kSevere);
    } else {
      logger->LogToStderr(level);
    }
  } else {
    logger->LogToStderr(level);
  }
  logger->SetPassedOverToStderr(cl.stacktrace);
}

}  // namespace

int RunInstaller(const HandOver& hand_over, const InstallerRegistrations& registrations,
                 const InstallerRunOptions& options) {
  CommandLine cl;
  std::string err;
  if (!ParseCommandLine(hand_over.user_args, &cl, &err)) return UsageError(err);
  // Answers that need no installation: nothing is locked, logged or started.
  switch (cl.action) {
    case CommandLine::Action::kHelp:
      return PrintOut(CommandLineUsage());
    case CommandLine::Action::kVersion: {
      std::string lines;
      if (!VersionLines(hand_over.archive, &lines, &err)) {
        PrintErrorLine(err);
        return kExitFailed;
      }
      return PrintOut(lines);
    }
    case CommandLine::Action::kVerify: {
      const VerifyReport report = VerifyInstallerFile(hand_over.archive);
      std::string text = "Checking " + hand_over.archive + "\n";
      for (const std::string& failure : report.failures) text += failure + "\n";
      text += report.Summary() + "\n";
      PrintOut(text);
      return report.sound() ? kExitDone : kExitFailed;
    }
    default:
      break;
  }
  // The launcher has moved to the installer file's own directory: the files
  // the user named count from where the user started it.
  for (std::string* path :
       {&cl.options_file, &cl.answer_file, &cl.defaults_file, &cl.log_file, &cl.media_dir}) {
    *path = FromStartDirectory(*path);
  }
  Logger logger;
  std::string log_warning;
  ConfigureLogger(cl, &logger, &log_warning);
  if (!log_warning.empty()) logger.Warning(log_warning);
  StepTrace trace(cl.stacktrace);

  if (cl.action == CommandLine::Action::kGraphical) {
    if (::isatty(STDIN_FILENO) != 1) {
      PrintErrorLine(
          "Graphical mode is not available in this build and no terminal is attached: "
          "start the installer with -console on a terminal, or give an answer file.");
      return kExitFailed;
    }
    PrintErrorLine("Graphical mode is not available in this build; continuing in console mode.");
    cl.action = CommandLine::Action::kConsole;
  }
  if (!cl.media_dir.empty()) {
    logger.Info("Media directory " + cl.media_dir + " not used: every pack is in the installer");
  }

  // Files named on the command line are read first: a wrong name is told
  // with the usage before anything else happens.
  pugi::xml_document answers;
  std::map<std::string, std::string> defaults, properties;
  std::vector<std::string> options_file_keys;
  if (cl.action == CommandLine::Action::kAutomated &&
      !ReadAnswerFile(cl.answer_file, &answers, &err)) {
    return UsageError(err);
  }
  if (!cl.defaults_file.empty()) {
    PropertiesFile file;
    if (!PropertiesFile::Load(cl.defaults_file, &file, &err)) {
      return UsageError("cannot read the defaults file " + err);
    }
    defaults = file.ToMap();
  }
  if (cl.action == CommandLine::Action::kProperties) {
    if (!cl.options_file.empty()) {
      PropertiesFile file;
      if (!PropertiesFile::Load(cl.options_file, &file, &err)) {
        return UsageError("cannot read the options file " + err);
      }
      properties = file.ToMap();
    }
    for (const auto& entry : properties) options_file_keys.push_back(entry.first);
    if (cl.system_options) {
      for (const auto& [name, value] : hand_over.properties) properties[name] = value;
    }
  }

  SignalCleanup::InstallHandlers();

  InstallData data;
  data.mode = cl.mode();
  data.properties = SystemProperties(hand_over.properties);
  data.archive_path = hand_over.archive;
  data.java_home = hand_over.java_home;

  trace.Enter("start-up from " + hand_over.archive);
  std::unique_ptr<InstallerArchive> archive = InstallerArchive::Open(hand_over.archive, &err);
  if (!archive) return trace.Fail(err);
  data.resources = &archive->resources();
  if (!LoadInstallData(archive->resources(), options.startup, logger, &data, &err)) {
    return trace.Fail(err);
  }
  std::vector<std::string> languages;
  if (!LoadLanguages(archive->resources(), &languages, &err)) return trace.Fail(err);
  std::string language = kInstallerLanguage;
  if (!cl.language.empty()) {
    bool known = false;
    for (const std::string& l : languages) known = known || l == cl.language;
    if (known) {
      language = cl.language;
    } else {
      logger.Warning("Language '" + cl.language + "' is not available; using " + language);
    }
  }
  if (!LoadMessages(archive->resources(), language, logger, &data.messages, &err)) {
    return trace.Fail(err);
  }
  for (const auto& [name, value] : defaults) data.variables.Set(name, value);
  trace.Leave();

  TerminalConsole console(stdin, stdout, options.line_editing);
  std::unique_ptr<Prompt> prompt;
  std::unique_ptr<Prompt> shown;
  // Only the console and graphical forms have someone to ask; a run from a
  // file gets every question's default without reading its input.
  const bool asks =
      cl.action == CommandLine::Action::kConsole || cl.action == CommandLine::Action::kGraphical;
  if (data.mode == InstallerMode::kAutomated) {
    prompt = std::make_unique<StreamPrompt>();
  } else if (asks) {
    prompt = std::make_unique<ConsolePrompt>(console, data.messages);
  } else {
    shown = std::make_unique<ConsolePrompt>(console, data.messages);
    prompt = std::make_unique<DefaultAnswerPrompt>(*shown);
  }

  const std::string temp_dir = TemporaryDirectory();
  InstanceLock lock;
  bool locked = false;
  std::optional<std::string> multi = data.properties.Get("MULTIINSTANCE");
  if (data.info.is_single_instance) {
    trace.Enter("single-instance lock");
    const std::string app_name = data.info.app_name.value_or("");
    const std::string path = LockFilePath(temp_dir, app_name);
    InstanceLock::Outcome outcome;
    if (MultiInstanceAllowed(multi ? &*multi : nullptr)) {
      // Other installers may run beside this one, an uninstaller may not:
      // the lock is still taken when free, so that none starts meanwhile.
      outcome = lock.TryAcquire(path, LockRole::kInstaller, logger);
      if (outcome == InstanceLock::Outcome::kHeld && lock.holder() == LockRole::kInstaller) {
        outcome = InstanceLock::Outcome::kSharedGoOn;
      }
    } else {
      outcome =
          lock.Acquire(path, asks ? prompt.get() : nullptr, data.messages, data.variables, logger);
    }
    if (outcome == InstanceLock::Outcome::kDeclined) {
      logger.Info("Another installer is running; the user chose not to go on");
      return kExitDone;
    }
    if (outcome == InstanceLock::Outcome::kHeld) {
      return trace.Fail(lock.HeldMessage(app_name, LockRole::kInstaller));
    }
    locked = outcome == InstanceLock::Outcome::kAcquired;
    trace.Leave();
  }

  RealProcessRunner runner;
  Housekeeper housekeeper;
  ExitRequest exit;
  NoUiStyle ui_style;
  AnswerFileWriter answer_record;
  InstallationRollback rollback;
  InstallerContext context;
  context.data = &data;
  context.logger = &logger;
  context.prompt = prompt.get();
  context.runner = &runner;
  context.housekeeper = &housekeeper;
  context.exit = &exit;
  context.ui_style = &ui_style;
  context.lock = locked ? &lock : nullptr;
  context.answers = &answer_record;
  context.rollback = &rollback;
  context.stop = &SignalCleanup::StopFlag();
  context.temp_dir = temp_dir;

  ListenerFactory listener_factory;
  PanelRegistry pages;
  if (registrations) registrations(context, listener_factory, pages);

  trace.Enter("installer listeners");
  std::vector<CustomDataRecord> custom_data;
  std::vector<std::unique_ptr<InstallerListener>> listeners;
  if (!LoadCustomData(archive->resources(), &custom_data, &err) ||
      !CreateInstallerListeners(custom_data, listener_factory, context, &listeners, &err)) {
    return trace.Fail(err);
  }
  for (auto& listener : listeners) context.listeners.push_back(listener.get());
  for (InstallerListener* listener : context.listeners) {
    if (!listener->Initialise(&err)) {
      if (std::optional<int> status = exit.status()) {
        // The listener has told the user already; a relaunch's status is not
        // a failure of ours.
        logger.Fine("A listener ended the installer with status " + std::to_string(*status) +
                    (err.empty() ? "" : ": " + err));
        if (!exit.message().empty()) PrintErrorLine(exit.message());
        return *status;
      }
      return trace.Fail(err);
    }
  }
  trace.Leave();

  std::vector<DynamicVariableRecord> dynamic_records;
  if (!LoadDynamicVariables(archive->resources(), &dynamic_records, &err)) return trace.Fail(err);
  ConditionEvaluator conditions = BuiltInConditions(data.properties);
  DynamicVariables dynamic(std::move(dynamic_records), conditions);
  PageSequence sequence(context, dynamic, conditions);

  int status = kExitDone;
  switch (cl.action) {
    case CommandLine::Action::kAutomated: {
      AutomatedInstaller installer(context, pages, sequence, StdoutPrinter(), &PrintErrorLine);
      status = installer.Run(answers, defaults);
      break;
    }
    case CommandLine::Action::kProperties: {
      ConsoleInstaller installer(context, pages, sequence, console);
      OptionsTemplate read;
      if (!options_file_keys.empty() && installer.CollectOptions(&read)) {
        const std::string warning = UnreadOptionsWarning(cl.options_file, options_file_keys, read);
        if (!warning.empty()) {
          PrintErrorLine(warning);
          logger.Info(warning);
        }
      }
      status = installer.RunWithProperties(properties);
      break;
    }
    case CommandLine::Action::kOptionsTemplate:
      status =
          ConsoleInstaller(context, pages, sequence, console).WriteOptionsTemplate(cl.options_file);
      break;
    case CommandLine::Action::kConsole:
    case CommandLine::Action::kGraphical:
      status = ConsoleInstaller(context, pages, sequence, console).Run();
      break;
    case CommandLine::Action::kVerify:
    case CommandLine::Action::kHelp:
    case CommandLine::Action::kVersion:
      break;  // answered before start-up
  }
  housekeeper.RunCleanups();
  return status;
}

}  // namespace tarvenix

#include "framework/uninstall/uninstaller_run.h"

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/message_table.h"
#include "archive/zip_reader.h"
#include "common/file_util.h"
#include "framework/base/real_process_runner.h"
#include "framework/base/temp_files.h"
#include "framework/console/console_prompt.h"
#include "framework/console/terminal_console.h"
#include "framework/install/instance_lock.h"
#include "framework/install/uninstaller_data_reader.h"
#include "framework/uninstall/uninstaller_command_line.h"
#include "framework/uninstall/uninstaller_deletion.h"
#include "framework/uninstall/uninstaller_ownership.h"

namespace tarvenix {
namespace {

constexpr char kLangpackEntry[] = "langpack.xml";
constexpr char kConfirmTitle[] = "Uninstaller";

// A line at each tenth of the way, so that a long deletion shows it is alive
// without flooding a log of the session.
class ConsoleDeletionProgress : public ProgressListener {
 public:
  explicit ConsoleDeletionProgress(Console& console) : console_(console) {}
  void StartAction(const std::string& name, int) override { console_.Println(name + " ..."); }
  void NextStep(const std::string&, int, int entry_count) override {
    total_ = entry_count;
    shown_ = 0;
  }
  void Progress(int position, const std::string&) override {
    if (total_ <= 0) return;
    int tenth = position * 10 / total_;
    if (tenth <= shown_) return;
    shown_ = tenth;
    console_.Println("[ " + std::to_string(tenth * 10) + "% ]");
  }
  void StopAction() override {}

 private:
  Console& console_;
  int total_ = 0;
  int shown_ = 0;
};

bool LoadMessages(const ZipReader& archive, MessageTable* messages, std::string* err) {
  const ZipEntry* entry = archive.Find(kLangpackEntry);
  if (entry == nullptr) {
    *err = archive.path() + ": no entry " + kLangpackEntry;
    return false;
  }
  std::string bytes;
  return archive.ReadToString(*entry, 16 << 20, &bytes, err) &&
         ParseMessageTable(bytes, kLangpackEntry, messages, err);
}

// The reason, then how to use the uninstaller: status 1.
int UsageError(const std::string& reason) {
  PrintErrorLine(reason);
  std::string usage = UninstallerUsage();
  (void)WriteAll(STDERR_FILENO, usage.data(), usage.size());
  return kExitFailed;
}

// The installation log, listener list and messages of the running archive,
// which must be the one of the installation it names.
bool ReadOwnRecords(const std::string& archive_path, const std::optional<ZipReader>& archive,
                    UninstallerData* data, MessageTable* messages, std::string* err) {
  return archive && ReadUninstallerData(*archive, data, err) &&
         LoadMessages(*archive, messages, err) &&
         UninstallerBelongsTo(data->log.install_path, archive_path, err);
}

// Nobody could answer the confirmation without a terminal: the run ends with
// the returned status unless -f asks for none.
std::optional<int> RefuseUnanswerableRun(const UninstallerCommandLine& cl,
                                         const UninstallerRunOptions& options) {
  bool interactive = options.interactive.value_or(::isatty(STDIN_FILENO) == 1);
  if (cl.force || interactive) return std::nullopt;
  PrintErrorLine(
      "The uninstaller asks for confirmation and no terminal is attached: run it on a "
      "terminal, or with -f to uninstall without asking.");
  return kExitFailed;
}

// The installer's own lock: an installation and an uninstallation at once
// would leave a tree that is neither, and both would report success.
std::optional<int> TakeInstanceLock(const std::string& app_name, Logger& logger,
                                    InstanceLock* lock) {
  if (app_name.empty()) return std::nullopt;
  InstanceLock::Outcome outcome = lock->TryAcquire(LockFilePath(TemporaryDirectory(), app_name),
                                                   LockRole::kUninstaller, logger);
  if (outcome != InstanceLock::Outcome::kHeld) return std::nullopt;
  PrintErrorLine(lock->HeldMessage(app_name, LockRole::kUninstaller));
  return kExitFailed;
}

// The services of one run and the context that hands them to the listeners.
struct UninstallServices {
  UninstallServices(const HandOver& hand_over, const UninstallerRunOptions& options,
                    UninstallerData& data, const MessageTable& messages, Logger& logger)
      : terminal(options.console != nullptr
                     ? nullptr
                     : std::make_unique<TerminalConsole>(stdin, stdout, options.line_editing)),
        console(options.console != nullptr ? options.console : terminal.get()),
        prompt(*console, messages),
        properties(hand_over.properties) {
    context.log = &data.log;
    context.properties = &properties;
    context.logger = &logger;
    context.prompt = &prompt;
    context.runner = options.runner != nullptr ? options.runner : &real_runner;
    context.housekeeper = &housekeeper;
    context.exit = &exit;
    context.ui_style = &ui_style;
    context.ui = &ui;
    context.registry = properties.IsWindows() ? options.registry : nullptr;
  }
  UninstallServices(const UninstallServices&) = delete;
  UninstallServices& operator=(const UninstallServices&) = delete;

  std::unique_ptr<TerminalConsole> terminal;  // when no console is given
  Console* console;
  ConsolePrompt prompt;
  RealProcessRunner real_runner;
  SystemProperties properties;
  Housekeeper housekeeper;
  ExitRequest exit;
  NoUiStyle ui_style;
  InlineUninstallerUi ui;
  UninstallerContext context;
};

// The status of a run that a listener or the deletion ended. The listener has
// told the user already when it requested a status.
int EndedBy(const ExitRequest& exit, Logger& logger, const std::string& why) {
  if (std::optional<int> status = exit.status()) {
    logger.Fine("A listener ended the uninstaller with status " + std::to_string(*status) +
                (why.empty() ? "" : ": " + why));
    return *status;
  }
  PrintErrorLine(why);
  return kExitFailed;
}

// Whether the user answers yes; a no is told on the console.
bool ConfirmedByUser(UninstallServices& services, const std::string& install_path) {
  Prompt::Answer answer = services.prompt.Confirm(
      Prompt::Type::kQuestion, kConfirmTitle, "Uninstall the installation in " + install_path + "?",
      Prompt::Options::kYesNo, Prompt::Answer::kNo);
  if (answer == Prompt::Answer::kYes) return true;
  services.console->Println("Uninstallation cancelled; nothing was deleted.");
  return false;
}

// The product's desktop entries under the user's home; none without a home.
MenuEntries MenuEntriesOf(const SystemProperties& properties,
                          const UninstallerRunOptions& options) {
  MenuEntries menu;
  if (!properties.user_home().empty()) {
    menu.dir = properties.user_home() + "/.local/share/applications";
    menu.names = options.menu_entry_names;
  }
  return menu;
}

void PrintReport(const UninstallReport& report, Console& console) {
  for (const std::string& line : report.refused) console.Println("Not deleted: " + line);
  for (const std::string& line : report.kept) console.Println("Not deleted: " + line);
  for (const std::string& path : report.left_behind) {
    console.Println("Could not be deleted: " + path);
  }
  console.Println("Uninstallation finished.");
}

// The deletion with its progress lines, then what could not be deleted and
// the clean-ups registered for the exit; the exit status.
int DeleteAndReport(const InstallLog& log, const std::vector<UninstallerListener*>& listeners,
                    const UninstallerRunOptions& options, UninstallServices& services,
                    Logger& logger, std::string* err) {
  ConsoleDeletionProgress progress(*services.console);
  UninstallReport report;
  MenuEntries menu = MenuEntriesOf(services.properties, options);
  if (!DeleteInstallation(log, menu, listeners, &progress, logger, &report, err)) {
    return EndedBy(services.exit, logger, *err);
  }
  PrintReport(report, *services.console);
  services.housekeeper.RunCleanups();
  return kExitDone;
}

}  // namespace

int RunUninstaller(const HandOver& hand_over, const UninstallerRegistrations& registrations,
                   const UninstallerRunOptions& options) {
  UninstallerCommandLine cl;
  std::string err;
  if (!ParseUninstallerCommandLine(hand_over.user_args, &cl, &err)) return UsageError(err);
  Logger logger;
  logger.LogToStderr(LogLevel::kWarning);

  std::optional<ZipReader> archive = ZipReader::Open(hand_over.archive, &err);
  UninstallerData data;
  MessageTable messages;
  if (!ReadOwnRecords(hand_over.archive, archive, &data, &messages, &err)) {
    PrintErrorLine(err);
    return kExitFailed;
  }
  if (std::optional<int> refused = RefuseUnanswerableRun(cl, options)) return *refused;
  InstanceLock lock;
  if (std::optional<int> held = TakeInstanceLock(options.app_name, logger, &lock)) return *held;

  UninstallServices services(hand_over, options, data, messages, logger);
  UninstallerListenerFactory factory;
  if (registrations) registrations(services.context, factory);
  std::vector<std::unique_ptr<UninstallerListener>> owned;
  if (!CreateUninstallerListeners(data.listeners, factory, services.context, &owned, &err)) {
    PrintErrorLine(err);
    return kExitFailed;
  }
  std::vector<UninstallerListener*> listeners;
  for (auto& l : owned) listeners.push_back(l.get());
  for (UninstallerListener* l : listeners) {
    if (!l->Initialise(&err)) return EndedBy(services.exit, logger, err);
  }

  if (!cl.force && !ConfirmedByUser(services, data.log.install_path)) return kExitDone;
  return DeleteAndReport(data.log, listeners, options, services, logger, &err);
}

}  // namespace tarvenix

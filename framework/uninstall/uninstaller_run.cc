#include "framework/uninstall/uninstaller_run.h"

#include <unistd.h>

#include <cstdlib>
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
#include "framework/install/graphical_frontend.h"
#include "framework/install/instance_lock.h"
#include "framework/install/uninstaller_data_reader.h"
#include "framework/uninstall/graphical_uninstaller.h"
#include "framework/uninstall/registry_uninstaller_listener.h"
#include "framework/uninstall/uninstaller_command_line.h"
#include "framework/uninstall/uninstaller_deletion.h"
#include "framework/uninstall/uninstaller_ownership.h"

namespace tarvenix {
namespace {

constexpr char kLangpackEntry[] = "langpack.xml";
constexpr char kConfirmTitle[] = "Uninstaller";
// What a user of the window sees of a failure that ends the run, besides
// the line on the error stream nobody reads after a start from the menu.
constexpr char kUninstallationErrorTitle[] = "Uninstallation error";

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

// The window, unless -c asks for the console or a test scripts it. Without a
// display the console form runs as it always did; a display that is named
// but cannot be used is told in one line first.
std::unique_ptr<GraphicalFrontend> OpenWindow(const UninstallerCommandLine& cl,
                                              const HandOver& hand_over,
                                              const UninstallerRunOptions& options) {
  if (cl.console || options.console != nullptr) return nullptr;
  bool named = false;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    named = named || (value != nullptr && *value != '\0');
  }
  if (!named) return nullptr;
  std::string reason;
  std::unique_ptr<GraphicalFrontend> frontend = OpenGraphicalFrontend(hand_over, &reason);
  if (!frontend) {
    PrintErrorLine("The uninstaller window is not available (" + reason +
                   "); continuing in console form.");
  }
  return frontend;
}

// A failure that ends the run: the line, and in the graphical form a box.
int Fail(const std::string& message, GraphicalFrontend* frontend) {
  PrintErrorLine(message);
  if (frontend != nullptr) {
    frontend->prompt().Message(Prompt::Type::kError, kUninstallationErrorTitle, message);
  }
  return kExitFailed;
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
                    UninstallerData& data, const MessageTable& messages, Logger& logger,
                    GraphicalFrontend* frontend, GraphicalUninstaller* graphical)
      : terminal(options.console != nullptr
                     ? nullptr
                     : std::make_unique<TerminalConsole>(stdin, stdout, options.line_editing)),
        console(options.console != nullptr ? options.console : terminal.get()),
        prompt(*console, messages),
        properties(hand_over.properties) {
    context.log = &data.log;
    context.registry_changes = &data.registry_changes;
    context.archive_path = hand_over.archive;
    context.properties = &properties;
    context.logger = &logger;
    context.prompt = frontend != nullptr ? &frontend->prompt() : &prompt;
    context.runner = options.runner != nullptr ? options.runner : &real_runner;
    context.housekeeper = &housekeeper;
    context.exit = &exit;
    context.ui_style = frontend != nullptr ? &frontend->ui_style() : &ui_style;
    context.ui = graphical != nullptr ? &graphical->ui() : &ui;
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

std::vector<std::string> ReportLines(const UninstallReport& report) {
  std::vector<std::string> lines;
  for (const std::string& line : report.refused) lines.push_back("Not deleted: " + line);
  for (const std::string& line : report.kept) lines.push_back("Not deleted: " + line);
  for (const std::string& path : report.left_behind) {
    lines.push_back("Could not be deleted: " + path);
  }
  return lines;
}

void PrintReport(const std::vector<std::string>& lines, Console& console) {
  for (const std::string& line : lines) console.Println(line);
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
  PrintReport(ReportLines(report), *services.console);
  services.housekeeper.RunCleanups();
  return kExitDone;
}

// The listeners of the run; in the graphical form the UI drops what it still
// holds of them before they go.
struct RunListeners {
  std::vector<std::unique_ptr<UninstallerListener>> owned;
  GraphicalUninstaller* graphical = nullptr;
  ~RunListeners() {
    if (graphical != nullptr) graphical->DropQueuedTasks();
  }
  std::vector<UninstallerListener*> list() const {
    std::vector<UninstallerListener*> out;
    for (const auto& l : owned) out.push_back(l.get());
    return out;
  }
};

// The window: the question, the deletion on its worker thread with the
// window's progress, the report; the exit status.
int DeleteInWindow(const UninstallerCommandLine& cl, const ZipReader& archive,
                   const UninstallerData& data, const MessageTable& messages,
                   const std::vector<UninstallerListener*>& listeners,
                   const UninstallerRunOptions& options, GraphicalFrontend& frontend,
                   GraphicalUninstaller& graphical, UninstallServices& services, Logger& logger) {
  const MenuEntries menu = MenuEntriesOf(services.properties, options);
  GraphicalUninstallRun run;
  run.messages = &messages;
  run.install_path = data.log.install_path;
  run.ask = !cl.force;
  run.read_entry = [&archive](const std::string& name, std::string* bytes, std::string* err) {
    const ZipEntry* entry = archive.Find(name);
    if (entry == nullptr) {
      *err = archive.path() + ": no entry " + name;
      return false;
    }
    return archive.ReadToString(*entry, 16 << 20, bytes, err);
  };
  // The report goes to the standard output too, for a log of the session.
  std::vector<std::string> printed;
  run.deletion = [&](ProgressListener& progress, std::vector<std::string>* lines,
                     std::string* err) {
    UninstallReport report;
    if (!DeleteInstallation(data.log, menu, listeners, &progress, logger, &report, err)) {
      return false;
    }
    *lines = ReportLines(report);
    printed = *lines;
    return true;
  };
  std::string err;
  switch (graphical.Run(run, &err)) {
    case GraphicalUninstaller::Outcome::kCancelled:
      services.console->Println("Uninstallation cancelled; nothing was deleted.");
      return kExitDone;
    case GraphicalUninstaller::Outcome::kStopped:
      // A listener that ended the run has shown why.
      if (services.exit.status()) return EndedBy(services.exit, logger, err);
      return Fail(err, &frontend);
    case GraphicalUninstaller::Outcome::kFinished:
      break;
  }
  PrintReport(printed, *services.console);
  services.housekeeper.RunCleanups();
  return kExitDone;
}

// `options` with the product of the first listener that names one.
UninstallerRunOptions ForProductOf(const UninstallerData& data,
                                   const UninstallerRunOptions& options) {
  UninstallerRunOptions own = options;
  for (const CustomDataRecord& record : data.listeners) {
    if (!record.listener_name) continue;
    auto it = options.products_by_listener.find(*record.listener_name);
    if (it == options.products_by_listener.end()) continue;
    own.app_name = it->second.app_name;
    own.menu_entry_names = it->second.menu_entry_names;
    break;
  }
  return own;
}

}  // namespace

int RunUninstaller(const HandOver& hand_over, const UninstallerRegistrations& registrations,
                   const UninstallerRunOptions& given_options) {
  UninstallerCommandLine cl;
  std::string err;
  if (!ParseUninstallerCommandLine(hand_over.user_args, &cl, &err)) return UsageError(err);
  Logger logger;
  logger.LogToStderr(LogLevel::kWarning);

  std::unique_ptr<GraphicalFrontend> frontend = OpenWindow(cl, hand_over, given_options);
  std::optional<ZipReader> archive = ZipReader::Open(hand_over.archive, &err);
  UninstallerData data;
  MessageTable messages;
  if (!ReadOwnRecords(hand_over.archive, archive, &data, &messages, &err)) {
    return Fail(err, frontend.get());
  }
  const UninstallerRunOptions options = ForProductOf(data, given_options);
  if (!frontend) {
    if (std::optional<int> refused = RefuseUnanswerableRun(cl, options)) return *refused;
  }
  InstanceLock lock;
  if (std::optional<int> held = TakeInstanceLock(options.app_name, logger, &lock)) {
    if (frontend) {
      frontend->prompt().Message(Prompt::Type::kError, kUninstallationErrorTitle,
                                 lock.HeldMessage(options.app_name, LockRole::kUninstaller));
    }
    return *held;
  }

  std::unique_ptr<GraphicalUninstaller> graphical =
      frontend ? frontend->OpenUninstaller() : nullptr;
  UninstallServices services(hand_over, options, data, messages, logger, frontend.get(),
                             graphical.get());
  UninstallerListenerFactory factory;
  // The framework's own listeners first: the maker's registrations may
  // replace them.
  RegisterRegistryUninstallerListener(&factory);
  if (registrations) registrations(services.context, factory);
  RunListeners owned;
  owned.graphical = graphical.get();
  if (!CreateUninstallerListeners(data.listeners, factory, services.context, &owned.owned, &err)) {
    return Fail(err, frontend.get());
  }
  const std::vector<UninstallerListener*> listeners = owned.list();
  // Asked once as each listener is registered, as the framework does; a
  // listener may use it to reach the window as soon as it shows.
  for (UninstallerListener* l : listeners) l->IsFileListener();
  for (UninstallerListener* l : listeners) {
    if (!l->Initialise(&err)) return EndedBy(services.exit, logger, err);
  }

  if (graphical) {
    return DeleteInWindow(cl, *archive, data, messages, listeners, options, *frontend, *graphical,
                          services, logger);
  }
  if (!cl.force && !ConfirmedByUser(services, data.log.install_path)) return kExitDone;
  return DeleteAndReport(data.log, listeners, options, services, logger, &err);
}

}  // namespace tarvenix

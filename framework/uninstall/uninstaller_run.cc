#include "framework/uninstall/uninstaller_run.h"

#include <unistd.h>

#include <memory>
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

}  // namespace

int RunUninstaller(const HandOver& hand_over, const UninstallerRegistrations& registrations,
                   const UninstallerRunOptions& options) {
  UninstallerCommandLine cl;
  std::string err;
  if (!ParseUninstallerCommandLine(hand_over.user_args, &cl, &err)) {
    PrintErrorLine(err);
    std::string usage = UninstallerUsage();
    (void)WriteAll(STDERR_FILENO, usage.data(), usage.size());
    return kExitFailed;
  }
  Logger logger;
  logger.LogToStderr(LogLevel::kWarning);

  std::optional<ZipReader> archive = ZipReader::Open(hand_over.archive, &err);
  UninstallerData data;
  MessageTable messages;
  if (!archive || !ReadUninstallerData(*archive, &data, &err) ||
      !LoadMessages(*archive, &messages, &err)) {
    PrintErrorLine(err);
    return kExitFailed;
  }
  if (!UninstallerBelongsTo(data.log.install_path, hand_over.archive, &err)) {
    PrintErrorLine(err);
    return kExitFailed;
  }

  bool interactive = options.interactive.value_or(::isatty(STDIN_FILENO) == 1);
  if (!cl.force && !interactive) {
    PrintErrorLine(
        "The uninstaller asks for confirmation and no terminal is attached: run it on a "
        "terminal, or with -f to uninstall without asking.");
    return kExitFailed;
  }

  // The installer's own lock: an installation and an uninstallation at once
  // would leave a tree that is neither, and both would report success.
  InstanceLock lock;
  if (!options.app_name.empty()) {
    InstanceLock::Outcome outcome = lock.TryAcquire(
        LockFilePath(TemporaryDirectory(), options.app_name), LockRole::kUninstaller, logger);
    if (outcome == InstanceLock::Outcome::kHeld) {
      PrintErrorLine(lock.HeldMessage(options.app_name, LockRole::kUninstaller));
      return kExitFailed;
    }
  }

  std::unique_ptr<TerminalConsole> terminal;
  Console* console = options.console;
  if (console == nullptr) {
    terminal = std::make_unique<TerminalConsole>(stdin, stdout, options.line_editing);
    console = terminal.get();
  }
  ConsolePrompt prompt(*console, messages);
  RealProcessRunner real_runner;
  SystemProperties properties(hand_over.properties);
  Housekeeper housekeeper;
  ExitRequest exit;
  NoUiStyle ui_style;
  InlineUninstallerUi ui;
  UninstallerContext context;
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

  UninstallerListenerFactory factory;
  if (registrations) registrations(context, factory);
  std::vector<std::unique_ptr<UninstallerListener>> owned;
  if (!CreateUninstallerListeners(data.listeners, factory, context, &owned, &err)) {
    PrintErrorLine(err);
    return kExitFailed;
  }
  std::vector<UninstallerListener*> listeners;
  for (auto& l : owned) listeners.push_back(l.get());

  // The listener has told the user already when it requested a status.
  auto ended = [&](const std::string& why) {
    if (std::optional<int> status = exit.status()) {
      logger.Fine("A listener ended the uninstaller with status " + std::to_string(*status) +
                  (why.empty() ? "" : ": " + why));
      return *status;
    }
    PrintErrorLine(why);
    return kExitFailed;
  };
  for (UninstallerListener* l : listeners) {
    if (!l->Initialise(&err)) return ended(err);
  }

  if (!cl.force) {
    Prompt::Answer answer =
        prompt.Confirm(Prompt::Type::kQuestion, kConfirmTitle,
                       "Uninstall the installation in " + data.log.install_path + "?",
                       Prompt::Options::kYesNo, Prompt::Answer::kNo);
    if (answer != Prompt::Answer::kYes) {
      console->Println("Uninstallation cancelled; nothing was deleted.");
      return kExitDone;
    }
  }

  ConsoleDeletionProgress progress(*console);
  UninstallReport report;
  MenuEntries menu;
  if (!properties.user_home().empty()) {
    menu.dir = properties.user_home() + "/.local/share/applications";
    menu.names = options.menu_entry_names;
  }
  if (!DeleteInstallation(data.log, menu, listeners, &progress, logger, &report, &err)) {
    return ended(err);
  }
  for (const std::string& line : report.refused) console->Println("Not deleted: " + line);
  for (const std::string& line : report.kept) console->Println("Not deleted: " + line);
  for (const std::string& path : report.left_behind) {
    console->Println("Could not be deleted: " + path);
  }
  console->Println("Uninstallation finished.");
  housekeeper.RunCleanups();
  return kExitDone;
}

}  // namespace tarvenix

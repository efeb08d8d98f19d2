/*
 * Runs an installation on the console, page by page, and writes a template of the options its
 * pages read. Run() and RunWithProperties() differ only in the call they make on each page;
 * RunPages() does the rest, and every way out of it goes through Finish(), which settles the exit
 * status and the closing message. The template path builds the same pages but asks them for their
 * options instead of running them.
 */
#include "framework/console_installer.h"

#include <memory>

#include "common/file_util.h"
#include "framework/answer_file.h"
#include "framework/installation_end.h"
#include "framework/installation_rollback.h"
#include "framework/properties_file.h"

namespace tarvenix {
std::string FormatJavaProperties(const std::map<std::string, std::string>& entries) {
  PropertiesFile file;
  for (const auto& [key, value] : entries) file.Set(key, value);
  return file.Serialize();
}

std::string FormatOptionsTemplate(const OptionsTemplate& keys) {
  std::string text;
  for (const auto& [key, option] : keys) {
    // One PropertiesFile per key lets each entry carry its own description text. A key without a
    // value is described with "(default: none)".
    PropertiesFile one;
    one.Set(key, option.value);
    if (!text.empty()) text += "\n";
    text += one.Serialize(key + ": " + option.description +
                          " (default: " + (option.value.empty() ? "none" : option.value) + ")");
  }
  return text;
}

std::string UnreadOptionsWarning(const std::string& file, const std::vector<std::string>& keys,
                                 const OptionsTemplate& read) {
  // Unread keys keep the order they were given in. With keys a and b and only a read, the warning
  // names b and lists a as known; when all are read the result is empty, meaning no warning.
  std::string unread;
  for (const std::string& key : keys) {
    if (read.count(key) != 0) continue;
    unread += (unread.empty() ? "" : ", ") + key;
  }
  if (unread.empty()) return "";
  std::string known;
  for (const auto& entry : read) known += (known.empty() ? "" : ", ") + entry.first;
  return "Warning: the options file " + file + " sets " + unread +
         ", which no page reads; the keys read are: " + (known.empty() ? "none" : known);
}

// run_page returns false when a page does not pass; the outcome is then taken from context_.exit,
// as it is when the factory gives no page.
template <typename RunPage>
int ConsoleInstaller::RunPages(RunPage run_page) {
  InstallData& data = *context_.data;
  for (const PanelRecord& panel : data.panels) {
    const std::string panel_class = panel.class_name.value_or("");
    std::string err;
    bool applies = false;
    // A failed Applies() skips Refresh(), so err still holds the first failure. The refresh also
    // runs for panels that are then skipped.
    if (!sequence_.Applies(panel, &applies, &err) || !sequence_.Refresh(&err)) {
      console_.Println(err);
      // The message is left empty because err has just been printed; Finish() would print it a
      // second time.
      return Finish({kExitFailed, "", false});
    }
    if (!applies) {
      context_.logger->Fine("Panel " + panel_class + " does not apply here; skipped");
      continue;
    }
    std::string form_name;
    const PanelRegistry::ConsoleFactory* factory = registry_.FindConsole(panel_class, &form_name);
    if (factory == nullptr) {
      context_.logger->Info("No console form for panel " + panel_class + "; page skipped");
      continue;
    }
    context_.logger->Fine("Console page " + form_name);
    std::unique_ptr<ConsolePanel> page = (*factory)(context_, panel);
    if (!page || !run_page(*page)) return Finish(OutcomeOfRefusal(*context_.exit));
    // Checked before the page is recorded, so a page during which a stop was requested does not
    // enter the answers.
    if (StopRequested(context_)) return Finish({kExitUnpacking, "", true});
    // Only pages passed belong in the record: a replay must not skip ahead
    // of where this run got.
    if (context_.answers != nullptr) {
      pugi::xml_node element = context_.answers->AddPanel(panel_class, panel.panel_id.value_or(""));
      page->CreateInstallationRecord(data, element);
    }
    // Refreshes again once the page has run, before the next panel is asked whether it applies.
    if (!sequence_.Refresh(&err)) {
      console_.Println(err);
      return Finish({kExitFailed, "", false});
    }
  }
  // The last page passed: the run ends as the user's Done would end it.
  std::string err;
  // The check inside the loop is not reached for skipped panels or an empty panel list, so a stop
  // is looked for once more before the installation is ended.
  if (StopRequested(context_)) return Finish({kExitUnpacking, "", true});
  if (!EndInstallation(*context_.data, WritingFileSystem(context_), &err))
    return Finish({kExitFailed, err, false});
  // Commit only after EndInstallation() has succeeded: on the failure path above, Finish() runs
  // with the rollback still uncommitted.
  if (context_.rollback != nullptr) context_.rollback->Commit();
  return Finish({kExitDone, "", false});
}

int ConsoleInstaller::Finish(const RunOutcome& outcome) {
  const MessageTable& messages = context_.data->messages;
  if (!outcome.message.empty()) console_.Println(outcome.message);
  // The closing message and the exit code follow the status returned here, not outcome.status.
  const int status = EndUnfinishedInstallation(
      context_, outcome.status, [this](const std::string& line) { console_.Println(line); });
  // A run the user quit has said so already.
  if (status == kExitDone && outcome.stopped) return status;
  console_.Println(
      messages.Get(status == kExitDone ? "ConsoleInstaller.success" : "ConsoleInstaller.failed"));
  return status;
}

int ConsoleInstaller::Run() {
  InstallData& data = *context_.data;
  return RunPages([&](ConsolePanel& page) { return page.Run(data, console_); });
}

int ConsoleInstaller::RunWithProperties(const std::map<std::string, std::string>& properties) {
  InstallData& data = *context_.data;
  return RunPages([&](ConsolePanel& page) { return page.RunWithProperties(data, properties); });
}

bool ConsoleInstaller::CollectOptions(OptionsTemplate* keys) {
  InstallData& data = *context_.data;
  // Unlike RunPages(), this does not ask whether a panel applies, so the template also covers
  // panels that a run here would skip. Panels without a console form add nothing.
  for (const PanelRecord& panel : data.panels) {
    std::string form_name;
    const PanelRegistry::ConsoleFactory* factory =
        registry_.FindConsole(panel.class_name.value_or(""), &form_name);
    if (factory == nullptr) continue;
    std::unique_ptr<ConsolePanel> page = (*factory)(context_, panel);
    if (page && !page->GenerateOptions(data, keys)) {
      console_.Println("Cannot make the options of panel " + panel.panel_id.value_or(""));
      return false;
    }
  }
  return true;
}

int ConsoleInstaller::WriteOptionsTemplate(const std::string& path) {
  OptionsTemplate keys;
  // All keys are collected before the file is written, so a panel that fails leaves the target
  // path untouched.
  if (!CollectOptions(&keys)) return kExitFailed;
  std::string err;
  if (!WriteStringToFile(path, FormatOptionsTemplate(keys), &err)) {
    console_.Println("Cannot write the options template " + err);
    return kExitFailed;
  }
  console_.Println("Options template written to " + path);
  return kExitDone;
}

}  // namespace tarvenix

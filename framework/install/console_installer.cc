/*
 * Drives the console forms of the pages and prints the closing lines. Run and RunWithProperties
 * differ only in the callable they give RunPages, which walks the page sequence, records the pages
 * passed and hands one RunOutcome to Finish for the exit status. The options template takes
 * another path: CollectOptions asks the forms of the panel list for their keys without walking the
 * sequence, and the free functions turn keys into text.
 */
#include "framework/install/console_installer.h"

#include <memory>

#include "common/file_util.h"
#include "framework/files/answer_file.h"
#include "framework/files/properties_file.h"
#include "framework/install/installation_end.h"

namespace tarvenix {
std::string FormatJavaProperties(const std::map<std::string, std::string>& entries) {
  PropertiesFile file;
  for (const auto& [key, value] : entries) file.Set(key, value);
  return file.Serialize();
}

// Each key gets a PropertiesFile of its own so that its comment can go with it. An empty value
// stays empty in the entry, while the comment says "default: none".
std::string FormatOptionsTemplate(const OptionsTemplate& keys) {
  std::string text;
  for (const auto& [key, option] : keys) {
    PropertiesFile one;
    one.Set(key, option.value);
    if (!text.empty()) text += "\n";
    text += one.Serialize(key + ": " + option.description +
                          " (default: " + (option.value.empty() ? "none" : option.value) + ")");
  }
  return text;
}

// For example, a file that sets a and b, with pages reading b and c, gives "sets a" and "the keys
// read are: b, c". Unread keys are named in the order of `keys`.
std::string UnreadOptionsWarning(const std::string& file, const std::vector<std::string>& keys,
                                 const OptionsTemplate& read) {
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

template <typename RunPage>
int ConsoleInstaller::RunPages(RunPage run_page) {
  InstallData& data = *context_.data;
  // Filled in before each kStop below, because the kStopped case passes it to Finish.
  RunOutcome refused;
  std::string err;
  const WalkEnd end = sequence_.Walk<ConsolePanel>(
      registry_,
      [&](const PageForm<ConsolePanel>& form) {
        context_.logger->Fine("Console page " + form.form_name);
        std::unique_ptr<ConsolePanel> page = form.make(context_, form.panel);
        // A form that makes no page ends the run just as a page returning false does.
        if (!page || !run_page(*page)) {
          refused = OutcomeOfRefusal(*context_.exit);
          return PageStep::kStop;
        }
        // Asked after the page has passed, so a stop requested meanwhile ends the run and leaves
        // this page out of the record.
        if (StopRequested(context_)) {
          refused = {kExitUnpacking, "", true};
          return PageStep::kStop;
        }
        // Only pages passed belong in the record: a replay must not skip
        // ahead of where this run got.
        if (context_.answers != nullptr) {
          pugi::xml_node element = context_.answers->AddPanel(form.panel.class_name.value_or(""),
                                                              form.panel.panel_id.value_or(""));
          page->CreateInstallationRecord(data, element);
        }
        return PageStep::kNext;
      },
      &err);
  switch (end) {
    case WalkEnd::kFailed:
      console_.Println(err);
      return Finish({kExitFailed, "", false});
    case WalkEnd::kStopped:
      return Finish(refused);
    case WalkEnd::kLastPagePassed:
      break;
  }
  return Finish(OutcomeAfterLastPage(context_));
}

int ConsoleInstaller::Finish(const RunOutcome& outcome) {
  const MessageTable& messages = context_.data->messages;
  if (!outcome.message.empty()) console_.Println(outcome.message);
  // The status returned here, not outcome.status, decides the closing line and the exit status.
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
  for (const PanelRecord& panel : data.panels) {
    std::string form_name;
    const PanelRegistry::ConsoleFactory* factory =
        registry_.FindConsole(panel.class_name.value_or(""), &form_name);
    if (factory == nullptr) continue;
    std::unique_ptr<ConsolePanel> page = (*factory)(context_, panel);
    // A null page is passed over here, whereas RunPages ends the run on one. After a failure
    // `keys` is not cleared of what earlier pages added.
    if (page && !page->GenerateOptions(data, keys)) {
      console_.Println("Cannot make the options of panel " + panel.panel_id.value_or(""));
      return false;
    }
  }
  return true;
}

int ConsoleInstaller::WriteOptionsTemplate(const std::string& path) {
  OptionsTemplate keys;
  // CollectOptions has printed the reason already, and returning before the write leaves `path`
  // untouched.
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

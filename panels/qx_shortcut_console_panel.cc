/*
 * Asks on the console which Windows shortcuts to make and makes them at once; on other systems the
 * page succeeds without doing anything. Run builds and refreshes a WindowsShortcuts object,
 * AskChoices writes the answers straight into that object's choices, and CreateAndRegister then
 * acts on them. The object stays in shortcuts_ after Run, because CreateInstallationRecord reads
 * the choices from it later. End of input at a question makes Run return false before anything is
 * created, while a failure to create is only reported.
 */
#include "panels/qx_shortcut_console_panel.h"

#include <cctype>
#include <iostream>

#include "framework/console/console.h"

namespace tarvenix {
namespace {

std::string Lower(std::string text) {
  // The cast is needed because std::tolower is undefined for negative values other than EOF, and a
  // plain char may be negative for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  // A text of blanks alone has already returned, so both ends exist. For "  yes " first is 2 and
  // the last non-blank is 4, which gives the length 4 - 2 + 1 = 3.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The start-menu question names the menu as the running system calls it.
std::string StartMenuQuestion(const MessageTable& messages) {
  std::string text = messages.Get("ShortcutPanel.regular.create");
  const std::string word = "StartMenu";
  // Only the first occurrence is replaced; a text without the word is returned unchanged.
  if (size_t at = text.find(word); at != std::string::npos) {
    text.replace(at, word.size(), messages.Get("ShortcutPanel.regular.StartMenu:Start-Menu"));
  }
  return text;
}

}  // namespace

void SkipShortcuts(const InstallData& data, Logger& logger) {
  if (data.properties.IsWindows()) {
    logger.Warning("No shortcuts are created: this installer has no Windows shortcut writer");
  }
}

std::optional<bool> AskYesNo(Console& console, const std::string& question, bool preset) {
  for (;;) {
    std::optional<std::string> answer =
        console.ReadLine(question + (preset ? " [Y/n]" : " [y/N]") + " ");
    // End of input is kept apart from an empty answer: the first gives nullopt, the second the
    // preset.
    if (!answer) return std::nullopt;
    const std::string word = Lower(Trim(*answer));
    if (word.empty()) return preset;
    if (word == "y" || word == "yes") return true;
    if (word == "n" || word == "no") return false;
  }
}

// Each answer is stored as soon as it is given and the stored values serve as presets, so input
// that ends halfway leaves the earlier answers in place.
bool QXShortcutConsolePanel::AskChoices(const InstallData& data, Console& console) {
  const MessageTable& messages = data.messages;
  ShortcutChoices& choices = shortcuts_->choices();
  std::optional<bool> yes = AskYesNo(console, StartMenuQuestion(messages), choices.create_menu);
  if (!yes) return false;
  choices.create_menu = *yes;
  if (shortcuts_->HasDesktopShortcuts()) {
    yes = AskYesNo(console, messages.Get("ShortcutPanel.regular.desktop"), choices.create_desktop);
    if (!yes) return false;
    choices.create_desktop = *yes;
  }
  if (shortcuts_->HasStartupShortcuts()) {
    yes = AskYesNo(console, messages.Get("ShortcutPanel.regular.startup"), choices.create_startup);
    if (!yes) return false;
    choices.create_startup = *yes;
  }
  // Without a menu the questions below are skipped, and user_type and program_group keep the
  // values they had.
  if (!choices.create_menu) return true;

  // Only a user who may write every user's menu gets to choose.
  if (shortcuts_->all_users_writable()) {
    console.Println(messages.Get("ShortcutPanel.regular.userIntro"));
    console.Println("1 - " + messages.Get("ShortcutPanel.regular.currentUser"));
    console.Println("2 - " + messages.Get("ShortcutPanel.regular.allUsers"));
    const std::string preset = choices.user_type == ShortcutUserType::kAllUsers ? "2" : "1";
    for (;;) {
      std::optional<std::string> answer = console.ReadLine("[" + preset + "] ");
      if (!answer) return false;
      const std::string choice = Trim(*answer).empty() ? preset : Trim(*answer);
      // Any other answer repeats just the short prompt, not the explanation above it.
      if (choice != "1" && choice != "2") continue;
      choices.user_type =
          choice == "2" ? ShortcutUserType::kAllUsers : ShortcutUserType::kCurrentUser;
      break;
    }
  }

  const std::string suggested = shortcuts_->SuggestedGroup();
  if (suggested.empty()) return true;
  // The list depends on the user type, so this has to follow the question about it.
  const std::vector<std::string> groups = shortcuts_->ProgramGroups(choices.user_type);
  console.Println(messages.Get("ShortcutPanel.regular.list"));
  for (size_t i = 0; i < groups.size(); ++i) console.Println(std::to_string(i) + " - " + groups[i]);
  for (;;) {
    std::optional<std::string> answer = console.ReadLine("[" + choices.program_group + "] ");
    if (!answer) return false;
    std::string group = Trim(*answer);
    // A number picks from the list, as the list in the window does: an
    // existing group gets the product's group below it.
    if (!group.empty() && group.find_first_not_of("0123456789") == std::string::npos &&
        group.size() < 6) {
      // At most five digits get here, so std::stoul can neither throw nor overflow. A longer
      // number is taken as a group name.
      const size_t index = std::stoul(group);
      if (index >= groups.size()) continue;
      // Entry 0 stands for the suggested group with no parent. With "Tools" suggested and "Games"
      // as entry 2, the answer 2 gives "Games\Tools".
      group = index == 0 ? suggested : groups[index] + "\\" + suggested;
    }
    if (group.empty()) group = choices.program_group;
    if (!IsValidProgramGroup(group)) {
      console.Println(messages.Get("ShortcutPanel.group.error"));
      continue;
    }
    choices.program_group = group;
    return true;
  }
}

bool QXShortcutConsolePanel::Run(InstallData& data, Console& console) {
  if (!data.properties.IsWindows()) return true;
  if (service_ == nullptr) {
    SkipShortcuts(data, *context_.logger);
    return true;
  }
  shortcuts_ = std::make_unique<WindowsShortcuts>(data, *service_, *context_.logger);
  std::string err;
  // Without its definitions the page has nothing to offer; the
  // installation goes on without shortcuts.
  if (!shortcuts_->Refresh(&err)) {
    context_.logger->Warning("Failed to initialise shortcuts: " + err);
    // Dropping the object also keeps CreateInstallationRecord from writing choices that were never
    // offered.
    shortcuts_.reset();
    return true;
  }
  if (shortcuts_->spec().shortcuts.empty()) return true;
  if (!AskChoices(data, console)) return false;
  // A failure here does not fail the page, and the extra icons are removed either way.
  if (!shortcuts_->CreateAndRegister(&err)) {
    std::cerr << err << '\n';
    context_.logger->Warning(err);
  }
  shortcuts_->RemoveExtraIcons();
  return true;
}

bool QXShortcutConsolePanel::RunWithProperties(
    InstallData& data, const std::map<std::string, std::string>& /*properties*/) {
  // A properties file says nothing about shortcuts: none are made.
  if (service_ == nullptr) SkipShortcuts(data, *context_.logger);
  return true;
}

void QXShortcutConsolePanel::CreateInstallationRecord(InstallData& data,
                                                      pugi::xml_node& panel_root) {
  if (!data.properties.IsWindows() || shortcuts_ == nullptr) return;
  WriteShortcutRecord(shortcuts_->choices(), panel_root);
}

}  // namespace tarvenix

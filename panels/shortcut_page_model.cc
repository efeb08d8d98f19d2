/*
 * Keeps the state of the shortcut page's controls in step with the choices held by
 * WindowsShortcuts. Activate must succeed first, as it loads the definitions and rebuilds the
 * view; the event methods then change choices and view together, and Next checks the group and
 * makes the shortcuts.
 */
#include "panels/shortcut_page_model.h"

#include <algorithm>

namespace tarvenix {

bool ShortcutPageModel::Activate(std::string* err) {
  // On failure the view stays as it was, since it is rebuilt only after a successful refresh.
  if (!shortcuts_.Refresh(err)) return false;
  const ShortcutSpec& spec = shortcuts_.spec();
  view_ = View{};
  view_.desktop_shown = shortcuts_.HasDesktopShortcuts();
  view_.startup_shown = shortcuts_.HasStartupShortcuts();
  view_.all_users_enabled = shortcuts_.all_users_writable();
  view_.group_shown = !shortcuts_.SuggestedGroup().empty();
  const bool any_in_group = std::any_of(spec.shortcuts.begin(), spec.shortcuts.end(),
                                        [](const ShortcutEntry& e) { return e.program_group; });
  // The list is filled even with the group field hidden if some shortcut goes into the program
  // group.
  if (view_.group_shown || any_in_group) {
    view_.groups = shortcuts_.ProgramGroups(shortcuts_.choices().user_type);
  } else {
    view_.groups = {kDefaultProgramGroupEntry};
  }
  view_.selected = 0;
  return true;
}

void ShortcutPageModel::ResetGroup() {
  shortcuts_.choices().program_group = shortcuts_.SuggestedGroup();
}

void ShortcutPageModel::SetCreateMenu(bool create) {
  shortcuts_.choices().create_menu = create;
  view_.list_enabled = create;
  view_.group_enabled = create;
  view_.current_user_enabled = create;
  view_.default_enabled = create;
  // Without the right, the flag stays false from Activate, so ticking the box again cannot enable
  // it.
  if (shortcuts_.all_users_writable()) view_.all_users_enabled = create;
  view_.selected = create ? 0 : -1;
}

void ShortcutPageModel::ChooseUser(ShortcutUserType user) {
  shortcuts_.choices().user_type = user;
  view_.groups = shortcuts_.ProgramGroups(user);
  // The old index belonged to the other user's list and may lie beyond the end of the new one.
  view_.selected = 0;
  ResetGroup();
}

void ShortcutPageModel::PressDefault() {
  view_.selected = 0;
  ResetGroup();
}

void ShortcutPageModel::SelectGroup(int index) {
  if (index < 0 || index >= static_cast<int>(view_.groups.size())) return;
  view_.selected = index;
  // The first entry is a label, not a folder, so it must not become part of the path.
  if (index == 0) {
    ResetGroup();
    return;
  }
  shortcuts_.choices().program_group =
      view_.groups[static_cast<size_t>(index)] + "\\" + shortcuts_.SuggestedGroup();
}

bool ShortcutPageModel::Next(const MessageTable& messages, Prompt& prompt, Logger& logger) {
  const ShortcutChoices& choices = shortcuts_.choices();
  if (choices.create_menu && view_.group_shown && !IsValidProgramGroup(choices.program_group)) {
    prompt.Message(Prompt::Type::kError, messages.Get("installer.error"),
                   messages.Get("ShortcutPanel.group.error"));
    return false;
  }
  std::string err;
  if (!shortcuts_.CreateAndRegister(&err)) logger.Warning(err);
  shortcuts_.RemoveExtraIcons();
  return true;
}

}  // namespace tarvenix

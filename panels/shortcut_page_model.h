#ifndef PANELS_SHORTCUT_PAGE_MODEL_H_
#define PANELS_SHORTCUT_PAGE_MODEL_H_

// The shortcut page in the wizard on Windows, apart from its widgets: what
// each control shows and allows, how the controls answer each other, and
// what Next does.

#include <string>
#include <vector>

#include "framework/console/prompt.h"
#include "panels/windows_shortcuts.h"

namespace tarvenix {

class ShortcutPageModel {
 public:
  // What the view shows; every field is read after each event.
  struct View {
    bool desktop_shown = false;
    bool startup_shown = false;
    bool user_box_shown = true;
    bool group_shown = true;  // the group field, the Default button and the list label
    bool list_enabled = true;
    bool group_enabled = true;
    bool current_user_enabled = true;
    bool all_users_enabled = false;
    bool default_enabled = true;
    std::vector<std::string> groups;  // "(Default)" first
    int selected = 0;                 // -1: nothing selected
  };

  // `shortcuts` must outlive the model.
  explicit ShortcutPageModel(WindowsShortcuts& shortcuts) : shortcuts_(shortcuts) {}

  // On every activation: the definitions read again and the choices
  // started afresh (WindowsShortcuts::Refresh). False with *err when it
  // cannot be read: the page then skips itself.
  bool Activate(std::string* err);

  const View& view() const { return view_; }
  const ShortcutChoices& choices() const { return shortcuts_.choices(); }

  // The start-menu box: unticked, the list (losing its selection), the group
  // field, "current user", Default and, when every user's folder may be
  // written, "all users" are disabled; ticked, they come back with the
  // first list entry selected.
  void SetCreateMenu(bool create);
  void SetCreateDesktop(bool create) { shortcuts_.choices().create_desktop = create; }
  void SetCreateStartup(bool create) { shortcuts_.choices().create_startup = create; }
  // "current user" / "all users": the list refilled with that user's groups,
  // the first selected, the group field back to the suggested group.
  void ChooseUser(ShortcutUserType user);
  // "Default": the first entry selected and the suggested group.
  void PressDefault();
  // A list entry: the first gives the suggested group, any other that entry,
  // "\" and the suggested group.
  void SelectGroup(int index);
  // Typing in the group field.
  void SetGroupText(const std::string& text) { shortcuts_.choices().program_group = text; }

  // Next: a group name that breaks the folder-name rules gives the error box
  // "installer.error" / "ShortcutPanel.group.error" through `prompt` and
  // false. Otherwise the shortcuts are made at once and registered, the
  // other profile's desktop shortcut removed (WindowsShortcuts), and true;
  // a failure to make them is logged and the page still goes on.
  bool Next(const MessageTable& messages, Prompt& prompt, Logger& logger);

 private:
  void ResetGroup();

  WindowsShortcuts& shortcuts_;
  View view_;
};

}  // namespace tarvenix

#endif  // PANELS_SHORTCUT_PAGE_MODEL_H_

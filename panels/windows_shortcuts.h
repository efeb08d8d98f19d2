#ifndef PANELS_WINDOWS_SHORTCUTS_H_
#define PANELS_WINDOWS_SHORTCUTS_H_

// The shortcut page's choices and their effect on Windows, apart from any
// form: which shortcuts the definitions offer, what the user chose, the
// answer-file elements that carry the choice, and making the shortcuts.
// Everything that touches the Windows shell goes through
// WindowsShortcutService, so the decisions run in tests on any system.

#include <optional>
#include <string>
#include <vector>

#include "archive/shortcut_definitions.h"
#include "framework/base/logger.h"
#include "framework/unpack/install_data.h"

namespace pugi {
class xml_node;
}

namespace tarvenix {

enum class ShortcutUserType { kCurrentUser, kAllUsers };

// The Windows shell's side of shortcuts. There is one only on Windows; other
// systems never reach the code that uses it.
class WindowsShortcutService {
 public:
  enum class Folder { kPrograms, kStartMenu, kDesktop, kStartup };

  virtual ~WindowsShortcutService() = default;
  // The shell folder `folder` of `user` ("C:\Users\ann\Desktop").
  virtual std::string FolderPath(Folder folder, ShortcutUserType user) = 0;
  // The names of the directories directly inside `folder`, sorted.
  virtual std::vector<std::string> Subdirectories(const std::string& folder) = 0;
  // Whether this user may create entries in every user's programs folder.
  virtual bool AllUsersWritable() = 0;
  // Creates (or replaces) the shortcut file `path` for `entry`, creating the
  // folders above it.
  virtual bool WriteShortcut(const std::string& path, const ShortcutEntry& entry,
                             std::string* err) = 0;
  // Deletes the file `path`; false when it was not there or stays.
  virtual bool DeleteFile(const std::string& path) = 0;
  // Tells the shell that its icons changed (the notice of 32-bit systems).
  virtual void NotifyShell() = 0;
};

// The answer-file children of the shortcut page.
inline constexpr char kCreateMenuShortcutsElement[] = "createMenuShortcuts";
inline constexpr char kProgramGroupElement[] = "programGroup";
inline constexpr char kCreateDesktopShortcutsElement[] = "createDesktopShortcuts";
inline constexpr char kCreateStartupShortcutsElement[] = "createStartupShortcuts";
inline constexpr char kShortcutTypeElement[] = "shortcutType";

// The first entry of the program-group list: the suggested group itself.
inline constexpr char kDefaultProgramGroupEntry[] = "(Default)";

struct ShortcutChoices {
  bool create_menu = true;
  bool create_desktop = false;
  bool create_startup = false;
  std::string program_group;
  ShortcutUserType user_type = ShortcutUserType::kCurrentUser;
  bool operator==(const ShortcutChoices&) const = default;
};

// Replaces the page's shortcut children of `panel_root` with `choices`.
void WriteShortcutRecord(const ShortcutChoices& choices, pugi::xml_node& panel_root);
// The choices an answer file's page element holds. Missing elements keep
// the value of `base`; a boolean must be "true" or "false" and the type
// "user" or "all" (*err names the element and its text otherwise).
bool ReadShortcutRecord(const pugi::xml_node& panel_root, const ShortcutChoices& base,
                        ShortcutChoices* out, std::string* err);

// Whether `group` may name a program group: one or more folder names joined
// by "\", none empty, none holding <>:"/|?* or a control character, none
// ending in "." or a blank, none a reserved device name (CON, NUL, COM1...).
bool IsValidProgramGroup(const std::string& group);

class WindowsShortcuts {
 public:
  // Everything must outlive the object.
  WindowsShortcuts(InstallData& data, WindowsShortcutService& service, Logger& logger);

  // Reads the shortcut definitions (the system's variant first) with the
  // installer variables replaced, and starts the choices afresh: start menu
  // yes, desktop as "DesktopShortcutCheckboxEnabled" says, start-up as
  // "StartupShortcutCheckboxEnabled" says, the suggested group, and all
  // users when their folder may be written.
  bool Refresh(std::string* err);

  const ShortcutSpec& spec() const { return spec_; }
  ShortcutChoices& choices() { return choices_; }
  const ShortcutChoices& choices() const { return choices_; }
  bool all_users_writable() const { return all_users_writable_; }

  bool HasDesktopShortcuts() const;
  bool HasStartupShortcuts() const;
  // The definitions' suggested group, or empty when it suggests none.
  std::string SuggestedGroup() const;
  // "(Default)" followed by the groups that already exist for `user`.
  std::vector<std::string> ProgramGroups(ShortcutUserType user);

  // Makes the chosen shortcuts and records each for the uninstaller; the
  // first failure stops and is returned.
  bool CreateAndRegister(std::string* err);

  // The desktop shortcut of the product may exist in the other profile (every
  // user's "Public" desktop, or this user's) from an earlier installation:
  // that one is deleted so that the desktop does not show two. On a 32-bit
  // system the shell is then told that its icons changed.
  void RemoveExtraIcons();

 private:
  InstallData& data_;
  WindowsShortcutService& service_;
  Logger& logger_;
  ShortcutSpec spec_;
  ShortcutChoices choices_;
  bool all_users_writable_ = false;
};

// The path of the same file in the other desktop profile: the folder named
// `user_name` becomes "Public" and "Public" becomes `user_name`; nullopt
// when the path names neither.
std::optional<std::string> OtherProfilePath(const std::string& path, const std::string& user_name);

}  // namespace tarvenix

#endif  // PANELS_WINDOWS_SHORTCUTS_H_

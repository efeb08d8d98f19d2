#ifndef PANELS_WINDOWS_SHORTCUTS_TEST_SUPPORT_H_
#define PANELS_WINDOWS_SHORTCUTS_TEST_SUPPORT_H_

// Shared by the tests of the shortcut page on Windows: the shell of a
// Windows machine, and an installer run over the real shortcut
// definitions.

#include <set>
#include <string>
#include <vector>

#include "panels/console_page_test_support.h"
#include "panels/windows_shortcuts.h"

namespace tarvenix::test {

using Folder = WindowsShortcutService::Folder;

// The shell of a Windows machine with user "ann": its folders, the groups
// that exist, and every shortcut written or deleted.
class RecordingShortcutService : public WindowsShortcutService {
 public:
  bool all_users_writable = false;
  std::vector<std::string> written;
  std::vector<std::string> deleted;
  std::set<std::string> existing;  // files DeleteFile finds
  int notices = 0;

  std::string FolderPath(Folder folder, ShortcutUserType user) override {
    const std::string profile =
        user == ShortcutUserType::kAllUsers ? "C:\\Users\\Public" : "C:\\Users\\ann";
    switch (folder) {
      case Folder::kPrograms:
        return profile + "\\Start Menu\\Programs";
      case Folder::kStartMenu:
        return profile + "\\Start Menu";
      case Folder::kDesktop:
        return profile + "\\Desktop";
      case Folder::kStartup:
        return profile + "\\Start Menu\\Programs\\Startup";
    }
    return "";
  }
  std::vector<std::string> Subdirectories(const std::string& folder) override {
    if (folder == "C:\\Users\\ann\\Start Menu\\Programs") return {"Accessories", "Tools"};
    return {"Shared"};
  }
  bool AllUsersWritable() override { return all_users_writable; }
  bool WriteShortcut(const std::string& path, const ShortcutEntry& entry,
                     std::string* err) override {
    if (entry.name.empty()) {
      *err = "no name";
      return false;
    }
    written.push_back(path);
    return true;
  }
  bool DeleteFile(const std::string& path) override {
    deleted.push_back(path);
    return existing.erase(path) > 0;
  }
  void NotifyShell() override { ++notices; }
};

struct ShortcutFixture : PageFixture {
  RecordingShortcutService service;

  explicit ShortcutFixture(const std::string& os_name = "Windows 11")
      : PageFixture(
            {{"resources/shortcutSpec.xml", ReadFile(SourcePath("resources/shortcutSpec.xml"))}}) {
    data().properties.Set("os.name", os_name);
    data().properties.Set("os.arch", "amd64");
    data().properties.Set("user.name", "ann");
    data().variables.Set("APP_NAME", "Tarvenix");
    data().variables.Set("INSTALL_PATH", "C:\\Program Files\\Tarvenix");
    data().variables.Set("DesktopShortcutCheckboxEnabled", "true");
  }
};

}  // namespace tarvenix::test

#endif  // PANELS_WINDOWS_SHORTCUTS_TEST_SUPPORT_H_

/*
 * Decides which .lnk files an installation gets, writes them through WindowsShortcutService and
 * carries the choices to and from answer-file XML. Refresh loads the definitions into spec_ and
 * resets choices_; a caller may then change choices_ before CreateAndRegister combines the two
 * into paths. RemoveExtraIcons finds the desktop shortcut in the uninstall list, so it has to run
 * after CreateAndRegister has filled that list. The helpers for group names and profile paths
 * split at the backslash and treat each component as a whole.
 */
#include "panels/windows_shortcuts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include <pugixml.hpp>

namespace tarvenix {
namespace {

constexpr char kSeparator = '\\';

std::string Upper(std::string_view text) {
  std::string out(text);
  // std::toupper is undefined for negative values other than EOF, which a plain char above 0x7F
  // can be, hence the cast to unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsReservedDeviceName(std::string_view component) {
  // "nul.txt" names the device as well: only the part before the first dot
  // counts.
  const std::string stem = Upper(component.substr(0, component.find('.')));
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kPlain.begin(), kPlain.end(), stem) != kPlain.end()) return true;
  // The length test keeps "COM10" usable, and the digit range leaves out "COM0". Case does not
  // matter, because stem is already in upper case.
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// Judges one component. The backslash is not in the refused set because SplitComponents has
// already cut the name there.
bool IsValidFolderName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  for (char c : name) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters, refusing names with UTF-8 letters.
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("<>:\"/|?*").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return !IsReservedDeviceName(name);
}

// Keeps empty components, which IsValidProgramGroup relies on: "a\\b" gives "a", "", "b", a
// trailing backslash gives a last "", and an empty path gives one "".
std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(kSeparator, start);
    // For the last component end is npos; end - start is then still larger than what is left, and
    // substr cuts it to the end of the string.
    parts.push_back(path.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += kSeparator;
    out += parts[i];
  }
  return out;
}

// Accepts the two exact lower-case words only, so an element that is present but empty is an
// error. *out changes only on success.
bool ParseBoolean(const pugi::xml_node& element, bool* out, std::string* err) {
  const std::string text = element.text().as_string();
  if (text == "true" || text == "false") {
    *out = text == "true";
    return true;
  }
  *err = "The answer file's <" + std::string(element.name()) + "> holds \"" + text +
         "\"; expected true or false";
  return false;
}

// An unset variable counts as false, as does any spelling other than "true".
bool VariableIsTrue(const InstallData& data, std::string_view name) {
  return data.variables.Get(name).value_or("") == "true";
}

}  // namespace

void WriteShortcutRecord(const ShortcutChoices& choices, pugi::xml_node& panel_root) {
  const std::pair<const char*, std::string> children[] = {
      {kCreateMenuShortcutsElement, choices.create_menu ? "true" : "false"},
      {kProgramGroupElement, choices.program_group},
      {kCreateDesktopShortcutsElement, choices.create_desktop ? "true" : "false"},
      {kCreateStartupShortcutsElement, choices.create_startup ? "true" : "false"},
      {kShortcutTypeElement, choices.user_type == ShortcutUserType::kAllUsers ? "all" : "user"},
  };
  // All old elements of a name go before the new one is appended, so repeated writing leaves one
  // of each. The new ones follow any other children of the page, in the order of the table.
  for (const auto& [name, text] : children) {
    while (pugi::xml_node old = panel_root.child(name)) panel_root.remove_child(old);
    panel_root.append_child(name).text().set(text.c_str());
  }
}

bool ReadShortcutRecord(const pugi::xml_node& panel_root, const ShortcutChoices& base,
                        ShortcutChoices* out, std::string* err) {
  // Reading fills a copy, so a bad element leaves *out as it was even when earlier elements were
  // already read.
  ShortcutChoices choices = base;
  const std::pair<const char*, bool*> flags[] = {
      {kCreateMenuShortcutsElement, &choices.create_menu},
      {kCreateDesktopShortcutsElement, &choices.create_desktop},
      {kCreateStartupShortcutsElement, &choices.create_startup},
  };
  for (const auto& [name, flag] : flags) {
    if (pugi::xml_node element = panel_root.child(name);
        element && !ParseBoolean(element, flag, err)) {
      return false;
    }
  }
  // Any text is taken here, without a check of the name. An empty element sets an empty group, for
  // which CreateAndRegister uses the suggested one.
  if (pugi::xml_node group = panel_root.child(kProgramGroupElement)) {
    choices.program_group = group.text().as_string();
  }
  if (pugi::xml_node type = panel_root.child(kShortcutTypeElement)) {
    const std::string text = type.text().as_string();
    if (text != "user" && text != "all") {
      *err = "The answer file's <" + std::string(kShortcutTypeElement) + "> holds \"" + text +
             "\"; expected user or all";
      return false;
    }
    choices.user_type =
        text == "all" ? ShortcutUserType::kAllUsers : ShortcutUserType::kCurrentUser;
  }
  *out = std::move(choices);
  return true;
}

// An empty group is refused because splitting it gives one empty component, not an empty list that
// all_of would accept.
bool IsValidProgramGroup(const std::string& group) {
  const std::vector<std::string> parts = SplitComponents(group);
  return std::all_of(parts.begin(), parts.end(),
                     [](const std::string& part) { return IsValidFolderName(part); });
}

std::optional<std::string> OtherProfilePath(const std::string& path, const std::string& user_name) {
  // Whole folder names only: a user named "ann" must not turn "Channel" in
  // some other folder name into "ChPublic".
  std::vector<std::string> parts = SplitComponents(path);
  // "Public" is looked for first and sets the direction: a path with that component is turned into
  // the user's, and any other into the public one.
  const bool in_public = std::find(parts.begin(), parts.end(), "Public") != parts.end();
  const std::string from = in_public ? "Public" : user_name;
  const std::string to = in_public ? user_name : "Public";
  // An empty user name gives no answer in either direction; otherwise "Public" could be replaced
  // by an empty folder name.
  if (from.empty() || to.empty()) return std::nullopt;
  bool changed = false;
  for (std::string& part : parts) {
    if (part == from) {
      part = to;
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  return Join(parts);
}

WindowsShortcuts::WindowsShortcuts(InstallData& data, WindowsShortcutService& service,
                                   Logger& logger)
    : data_(data), service_(service), logger_(logger) {}

bool WindowsShortcuts::Refresh(std::string* err) {
  if (data_.resources == nullptr) {
    *err = "No resources to read the shortcut definitions from";
    return false;
  }
  std::string text;
  std::string name;
  std::string lookup_err;
  // The first candidate that can be read wins, and name remembers which one it was for the parser.
  // If none can be read, name stays empty and the lookup's error is returned.
  for (const std::string& candidate :
       ShortcutSpecResourceNames(data_.properties.GetOr("os.name", ""))) {
    if (data_.resources->GetText(candidate, &text, &lookup_err)) {
      name = candidate;
      break;
    }
  }
  if (name.empty()) {
    *err = lookup_err;
    return false;
  }
  const Variables& variables = data_.variables;
  ShortcutSpec spec;
  if (!ParseShortcutSpec(
          text, name, [&variables](std::string_view variable) { return variables.Get(variable); },
          &spec, err)) {
    return false;
  }
  // spec_ must be set before choices_, because SuggestedGroup reads it. Up to this point nothing
  // in the object has changed, so a failed Refresh keeps the earlier definitions and choices.
  spec_ = std::move(spec);
  all_users_writable_ = service_.AllUsersWritable();
  choices_ = ShortcutChoices{
      .create_menu = true,
      .create_desktop = VariableIsTrue(data_, "DesktopShortcutCheckboxEnabled"),
      .create_startup = VariableIsTrue(data_, "StartupShortcutCheckboxEnabled"),
      .program_group = SuggestedGroup(),
      .user_type =
          all_users_writable_ ? ShortcutUserType::kAllUsers : ShortcutUserType::kCurrentUser,
  };
  return true;
}

bool WindowsShortcuts::HasDesktopShortcuts() const {
  return std::any_of(spec_.shortcuts.begin(), spec_.shortcuts.end(),
                     [](const ShortcutEntry& entry) { return entry.desktop; });
}

bool WindowsShortcuts::HasStartupShortcuts() const {
  return std::any_of(spec_.shortcuts.begin(), spec_.shortcuts.end(),
                     [](const ShortcutEntry& entry) { return entry.startup; });
}

std::string WindowsShortcuts::SuggestedGroup() const {
  return spec_.program_group ? spec_.program_group->default_name : "";
}

// The "(Default)" entry is at index 0, so existing folders start at 1, in the order the service
// returns them.
std::vector<std::string> WindowsShortcuts::ProgramGroups(ShortcutUserType user) {
  std::vector<std::string> groups = {kDefaultProgramGroupEntry};
  for (std::string& name : service_.Subdirectories(
           service_.FolderPath(WindowsShortcutService::Folder::kPrograms, user))) {
    groups.push_back(std::move(name));
  }
  return groups;
}

// One definition can give several files. With the group "Brevalon\Tarvenix" and the programs
// folder "C:\Users\ann\Start Menu\Programs", an entry "Tarvenix" for the program group becomes
// "C:\Users\ann\Start Menu\Programs\Brevalon\Tarvenix\Tarvenix.lnk". A file is made only where
// both the user's choice and the entry's own flag ask for it.
bool WindowsShortcuts::CreateAndRegister(std::string* err) {
  using Folder = WindowsShortcutService::Folder;
  const ShortcutUserType user = choices_.user_type;
  for (const ShortcutEntry& entry : spec_.shortcuts) {
    const std::string file = entry.name + ".lnk";
    std::vector<std::string> paths;
    if (choices_.create_menu) {
      const std::string programs = service_.FolderPath(Folder::kPrograms, user);
      if (entry.program_group) {
        const std::string group =
            choices_.program_group.empty() ? SuggestedGroup() : choices_.program_group;
        // With neither a chosen nor a suggested group, the file goes straight into the programs
        // folder, without a doubled separator.
        paths.push_back(programs + kSeparator + (group.empty() ? "" : group + kSeparator) + file);
      }
      if (entry.applications) paths.push_back(programs + kSeparator + file);
      if (entry.start_menu) {
        paths.push_back(service_.FolderPath(Folder::kStartMenu, user) + kSeparator + file);
      }
    }
    if (choices_.create_desktop && entry.desktop) {
      paths.push_back(service_.FolderPath(Folder::kDesktop, user) + kSeparator + file);
    }
    if (choices_.create_startup && entry.startup) {
      paths.push_back(service_.FolderPath(Folder::kStartup, user) + kSeparator + file);
    }
    for (const std::string& path : paths) {
      std::string write_err;
      if (!service_.WriteShortcut(path, entry, &write_err)) {
        *err = "Cannot create the shortcut " + path + ": " + write_err;
        return false;
      }
      // Registered right after each write, so when a later shortcut fails, those already made are
      // still known to the uninstaller.
      data_.uninstall.AddFile(path, true);
      logger_.Info("Shortcut created: " + path);
    }
  }
  return true;
}

void WindowsShortcuts::RemoveExtraIcons() {
  // The folder is part of the search text, so a start-menu shortcut of the same name does not
  // match.
  const std::string desktop_file =
      std::string("Desktop") + kSeparator + data_.variables.Get("APP_NAME").value_or("") + ".lnk";
  for (const std::string& path : data_.uninstall.Files()) {
    if (path.find(desktop_file) == std::string::npos) continue;
    if (std::optional<std::string> other =
            OtherProfilePath(path, data_.properties.GetOr("user.name", ""))) {
      if (service_.DeleteFile(*other))
        logger_.Info("Removed the other profile's shortcut " + *other);
    }
    // Only the first registered match is considered, whether or not a file was deleted for it.
    break;
  }
  // "amd64" contains "64" and skips the notice; "x86" or a missing property sends it, even when
  // nothing was deleted.
  if (data_.properties.GetOr("os.arch", "").find("64") == std::string::npos) service_.NotifyShell();
}

}  // namespace tarvenix

#ifndef COMPILER_INSTALLER_DESCRIPTION_H_
#define COMPILER_INSTALLER_DESCRIPTION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/pack_file_record.h"

namespace tarvenix {

// The in-memory form of an installer description, as the parser leaves it:
// every ${name} already replaced, every source path absolute. Nothing here has
// touched the payload yet; PayloadScanner turns the pack items into files.
//
// `line` fields keep the description line that declared an item so that
// errors found later (a missing source file, an unknown executable) can still
// point at it.

// A system filter of a listener; an absent attribute matches anything.
struct OsConstraint {
  std::optional<std::string> arch;
  std::optional<std::string> family;
  std::optional<std::string> jre;
  std::optional<std::string> name;
  std::optional<std::string> version;
};

struct InfoSettings {
  std::string app_name;
  std::string app_version;
  std::optional<std::string> app_url;
  std::string installation_sub_path;
  std::string installer_base;
  std::string java_version = "1.4";
  std::string compression_format = "default";
  std::optional<std::string> summary_log_path;  // null when absent
  std::string uninstaller_name = "uninstaller.jar";
  std::string uninstaller_path = "$INSTALL_PATH/Uninstaller";
  std::string unpacker_class = "com.izforge.izpack.installer.unpacker.Unpacker";
  bool single_instance = true;
  bool java_version_strict = false;
  bool jdk_required = false;
  bool read_installation_information = true;
  bool write_installation_information = true;
  bool privileged_execution = false;
  bool privileged_execution_uninstaller = false;
  int32_t reboot_action = 0;  // 0 ignore, 1 notice, 2 ask, 3 always
};

struct Variable {
  std::string name;
  std::string value;
};

struct PanelSpec {
  std::string id;
  std::string class_name;
  int line = 0;
};

struct GuiPrefsSpec {
  int32_t width = 640;
  int32_t height = 480;
  bool resizable = false;
  std::vector<Variable> modifiers;  // key, value; written in key order
};

struct DynamicVariableSpec {
  std::string name;
  std::string value;
  bool check_once = true;
  bool auto_unset = true;
  bool ignore_failure = true;
};

// One record of the listener / uninstaller-content list, in description order.
struct CustomDataSpec {
  enum class Kind { kInstallerListener = 0, kUninstallerListener = 1, kUninstallerJar = 3 };
  Kind kind = Kind::kInstallerListener;
  std::string listener_class;  // listeners only
  std::vector<OsConstraint> os_constraints;
  // Uninstaller content only: archive entry names, and prefixes that expand to
  // every file entry of the archive below them.
  struct Item {
    bool is_prefix = false;
    std::string name;
    int line = 0;
  };
  std::vector<Item> contents;
  int line = 0;
};

// An entry of the installer code: one file, or a whole directory whose files
// become entries named `entry_prefix` + their relative path.
struct CodeItem {
  enum class Kind { kFile, kTree };
  Kind kind = Kind::kFile;
  std::string entry;  // file: the entry name; tree: the prefix ("" or ending in "/")
  std::string source;
  int line = 0;
};

struct ResourceSpec {
  std::string name;  // below "resources/"
  std::string source;
  int line = 0;
};

// One <file> or <tree> of a pack, before the payload is scanned.
struct PackItem {
  enum class Kind { kFile, kTree };
  Kind kind = Kind::kFile;
  std::string source;  // absolute
  std::string target;  // begins with "$INSTALL_PATH/"; a tree's target may be "$INSTALL_PATH"
  OverrideType override_type = OverrideType::kTrue;
  int line = 0;
};

struct ExecutableSpec {
  enum class Type { kBin = 0, kJar = 1 };
  enum class Stage { kPostInstall = 0, kNever = 1, kUninstall = 2 };
  enum class OnFailure { kAbort = 0, kWarn = 1, kAsk = 2, kIgnore = 3 };
  std::string path;
  Type type = Type::kBin;
  Stage stage = Stage::kNever;
  OnFailure on_failure = OnFailure::kAsk;
  bool keep_file = false;
  std::optional<std::string> main_class;
  std::vector<std::string> args;
  int line = 0;
};

struct PackSpec {
  std::string name;
  std::string description;
  bool required = true;
  bool preselected = true;
  bool hidden = false;
  bool uninstall = true;
  std::vector<PackItem> items;
  std::vector<ExecutableSpec> executables;
  int line = 0;
};

struct InstallerDescription {
  std::string path;  // the description file, for messages
  std::string launcher;
  int launcher_line = 0;
  std::string manifest;
  int manifest_line = 0;
  std::string uninstaller_manifest;
  int uninstaller_manifest_line = 0;
  std::vector<CodeItem> code;
  InfoSettings info;
  std::vector<Variable> variables;
  std::vector<PanelSpec> panels;
  GuiPrefsSpec gui_prefs;
  bool console_reader = true;
  std::vector<DynamicVariableSpec> dynamic_variables;
  std::vector<CustomDataSpec> custom_data;
  std::vector<std::string> languages;
  std::vector<ResourceSpec> resources;
  std::vector<PackSpec> packs;
};

}  // namespace tarvenix

#endif  // COMPILER_INSTALLER_DESCRIPTION_H_

#ifndef RUNTIME_PRODUCT_PROFILE_H_
#define RUNTIME_PRODUCT_PROFILE_H_

// What sets the maker's two products apart in the installer's listeners and
// pages. Every unit that knows a product takes one of these; the units are the
// same code for both products.

namespace tarvenix {

struct ProductProfile {
  // The product's name in texts, file names and registry keys.
  const char* name;
  // The product executable on Linux and macOS, and on Windows.
  const char* executable;
  const char* windows_executable;

  // Files below an installation directory that mark an earlier installation
  // there, tried in order; the first that exists is the marker and the file
  // of the path page's in-use test. Null ends the list.
  const char* earlier_installation_markers[3];
  // The left-over of an earlier removal besides a lone empty "Uninstaller"
  // that the path page accepts: a lone "db" holding only "extra_templates".
  bool accepts_kept_templates_left_over;

  // Whether the console path page offers the home directory's product
  // directory in place of a default that cannot be written, on every system
  // (otherwise only in place of one inside the home directory, and not on
  // Windows).
  bool console_default_requires_writable;

  // The uninstaller's probe: the first listed path whose file name begins
  // with, or (probe_anywhere_in_name) contains, this text.
  const char* probe_file_text;
  bool probe_anywhere_in_name;
  // How many levels above the probe file the installation directory lies,
  // for finding the product's uninstall entry (Windows).
  int probe_levels_below_installation;
  // Whether the uninstaller itself removes, on Linux, the directory above the
  // probe file's directory. Without it the framework's pass and the last
  // path remove the installation directory.
  bool uninstaller_removes_probe_directory;

  // Offered for deletion at uninstallation: <user.home>/<this>.
  const char* configuration_directory;
  const char* configuration_question_title;
  // The question's second line, after the directory's path.
  const char* configuration_warning;

  const char* uninstaller_window_title;
  const char* uninstaller_icon_resource;

  const char* running_while_installing_message;
  const char* running_while_uninstalling_message;
  const char* foreign_directory_message;

  // The first line of the uninstaller's desktop entry's comment.
  const char* uninstaller_entry_comment;
  // The product's own entry in the user's application menu, made by the
  // payload; the uninstaller removes it with the product.
  const char* menu_entry_name;

  // The finish page's closing work.
  bool exports_install_path;         // <name>_PATH in the shell start-up file
  bool writes_analytics_preference;  // isEnable<NAME><version>
  bool unattended_writes_uninstaller_entry;

  // Whether an installation may be made for the current user only (Windows:
  // the install-mode chooser, the per-user uninstaller, the user's registry
  // hive and LOCALAPPDATA). Without it every registry operation works in the
  // machine hive.
  bool per_user_installation;
  // Windows: the uninstall entries of the product begin with this.
  const char* uninstall_key_prefix;
  // Windows: the file associations, App Paths and compatibility entries that
  // the installation made, deleted at uninstallation besides the uninstall
  // key.
  bool deletes_product_registry_keys;
};

inline constexpr ProductProfile kTarvenixProfile = {
    .name = "Tarvenix",
    .executable = "Tarvenix",
    .windows_executable = "Tarvenix.exe",
    .earlier_installation_markers = {"plugins/filemanager.jar", nullptr, nullptr},
    .accepts_kept_templates_left_over = true,
    .console_default_requires_writable = false,
    .probe_file_text = "filemanager",
    .probe_anywhere_in_name = false,
    .probe_levels_below_installation = 2,
    .uninstaller_removes_probe_directory = true,
    .configuration_directory = ".tarvenix",
    .configuration_question_title = "Tarvenix Uninstaller",
    .configuration_warning =
        "Warning you will loose all your Tarvenix proxy and updater "
        "configuration",
    .uninstaller_window_title = "Tarvenix uninstaller",
    .uninstaller_icon_resource = "com/bv/lumivane/install/Tarvenix.png",
    .running_while_installing_message =
        "Tarvenix is running, please close all instances before installing under the same "
        "directory",
    .running_while_uninstalling_message =
        "Tarvenix is running, please close all instances before uninstalling",
    .foreign_directory_message =
        "Invalid installation directory, directory is not a previous Tarvenix installation and "
        "is not empty",
    .uninstaller_entry_comment = "Start the Tarvenix uninstaller",
    .menu_entry_name = "com-bv-lumivane-maingui-Tarvenix.desktop",
    .exports_install_path = true,
    .writes_analytics_preference = true,
    .unattended_writes_uninstaller_entry = true,
    .per_user_installation = true,
    .uninstall_key_prefix = "Tarvenix",
    .deletes_product_registry_keys = true,
};

inline constexpr ProductProfile kScoutrelProfile = {
    .name = "Scoutrel",
    .executable = "Scoutrel",
    .windows_executable = "Scoutrel.exe",
    .earlier_installation_markers = {"Scoutrel", "Scoutrel.exe", nullptr},
    .accepts_kept_templates_left_over = false,
    .console_default_requires_writable = true,
    .probe_file_text = "updater.jar",
    .probe_anywhere_in_name = true,
    .probe_levels_below_installation = 4,
    .uninstaller_removes_probe_directory = false,
    .configuration_directory = ".scoutrel",
    .configuration_question_title = "Scoutrel Uninstaller",
    .configuration_warning =
        "Warning you will loose all your Scoutrel proxy and updater "
        "configuration",
    .uninstaller_window_title = "Scoutrel uninstaller",
    .uninstaller_icon_resource = "com/bv/lumivane/install/Scoutrel.png",
    .running_while_installing_message =
        "Scoutrel is running, please close all instances before installing under the same "
        "directory",
    .running_while_uninstalling_message =
        "Scoutrel is running, please close all instances before uninstalling",
    .foreign_directory_message =
        "Invalid installation directory, directory is not a previous Scoutrel installation and "
        "is not empty",
    .uninstaller_entry_comment = "Start the Scoutrel uninstaller",
    .menu_entry_name = "com-bv-lumivane-maingui-Scoutrel.desktop",
    .exports_install_path = false,
    .writes_analytics_preference = false,
    .unattended_writes_uninstaller_entry = false,
    .per_user_installation = false,
    .uninstall_key_prefix = "Scoutrel",
    .deletes_product_registry_keys = false,
};

}  // namespace tarvenix

#endif  // RUNTIME_PRODUCT_PROFILE_H_

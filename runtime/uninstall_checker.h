#ifndef RUNTIME_UNINSTALL_CHECKER_H_
#define RUNTIME_UNINSTALL_CHECKER_H_

#include <functional>
#include <string>
#include <vector>

#include "framework/uninstall/uninstaller_context.h"
#include "framework/uninstall/uninstaller_listener.h"
#include "runtime/product_profile.h"
#include "runtime/running_instance_probe.h"

namespace tarvenix {

// The listener's class names in the uninstaller's listener list, one per
// product.
inline constexpr const char* kUninstallCheckerClassName =
    "com.bv.lumivane.install.UninstallChecker";
inline constexpr const char* kUninstallCheckerScoutrelClassName =
    "com.bv.lumivane.install.UninstallCheckerScoutrel";
inline constexpr const char* kUninstallationErrorTitle = "Uninstallation error";
inline constexpr const char* kUninstallRightsMessage =
    "Unsufficient rights to uninstall, please try as administrator";
inline constexpr const char* kProductRunningMessage =
    kTarvenixProfile.running_while_uninstalling_message;
inline constexpr const char* kUninstallerWindowTitle = kTarvenixProfile.uninstaller_window_title;
inline constexpr const char* kUninstallerIconResource = kTarvenixProfile.uninstaller_icon_resource;
inline constexpr const char* kConfigurationQuestionTitle =
    kTarvenixProfile.configuration_question_title;
inline constexpr const char* kMakerDirectoryName = "Brevalon";

// The maker's uninstallation listener, for the product of its profile. The
// texts, names and switches below are those of Tarvenix; the profile gives
// the other product's.
//
// Initialise: the installation directory is the log's first line; the file
// "<dir>\Uninstaller\uninstall.bat" marks a per-user installation (the
// registry root becomes HKEY_CURRENT_USER, else HKEY_LOCAL_MACHINE; a
// product without per-user installations is always machine-wide). Without
// administrator rights a machine-wide installation is refused (never off
// Windows): "Unsufficient rights to uninstall, ..." titled "Uninstallation
// error", exit status 1. Then the user-interface style.
//
// IsFileListener: queues one retitle attempt (Run) on the UI thread; true.
//
// BeforeDelete: the running-instance check (running_instance_probe.h) on the
// first listed path whose file name begins with "filemanager" (or holds the
// profile's probe text anywhere); a failed copy
// ends with the rights message, a running product with
// "Tarvenix is running, please close all instances before uninstalling",
// both exit status 1 before anything is deleted. On Windows the product's
// entry of the uninstall list (a subkey beginning "Tarvenix" whose
// "UninstallString" holds the installation directory) becomes the registry's
// uninstall name.
//
// AfterDelete, in this order:
//  1. on the UI thread, while the caller waits: when "<user.home>/.tarvenix"
//     exists, a Yes/No question (No preselected) titled
//     "Tarvenix Uninstaller"; Yes deletes it recursively. On 32-bit Windows
//     the shell is then told that file associations changed;
//  2. the list walk: the last path is remembered (cut before
//     "Contents/Resources"); paths that still exist are taken out of the list;
//     a deleted ".*mcu.families.xml" schedules the directory four levels
//     above it and that one's parent for removal at exit, each when empty;
//  3. Windows: the product's registry keys, in a fixed order, the first error
//     stopping the rest (only the uninstall key for a product whose
//     installation makes no others);
//  4. the last path recursively, then its parent when that is named
//     "Brevalon" and holds nothing or a single dot-entry;
//  5. Linux, when the profile asks for it: the installation directory as the
//     parent of the probe file's directory, and only when that directory is
//     the log's installation directory or lies inside it.
// Wherever steps 4 and 5 reach the log's installation directory itself, only
// the top-level entries that the log accounts for go with it
// (installation_sweep.h).
// No deletion follows a symbolic link.
class UninstallChecker : public UninstallerListener {
 public:
  struct Options {
    // Empty: AdminChecker over the context's properties.
    std::function<bool()> is_admin;
    std::vector<std::string> open_files_tools = kOpenFilesTools;
    // The shell notice of changed file associations (32-bit Windows only);
    // empty: no notice library, logged as passed over.
    std::function<bool(std::string* err)> association_notice;
  };

  // `context` must outlive the listener.
  explicit UninstallChecker(UninstallerContext& context);
  UninstallChecker(UninstallerContext& context, Options options,
                   const ProductProfile& profile = kTarvenixProfile);

  bool Initialise(std::string* err) override;
  bool IsFileListener() override;
  bool BeforeDelete(std::vector<std::string>& files, ProgressListener* progress,
                    std::string* err) override;
  bool BeforeDeleteFile(const std::string&, std::string*) override { return true; }
  bool AfterDeleteFile(const std::string&, std::string*) override { return true; }
  bool AfterDelete(std::vector<std::string>& files, ProgressListener* progress,
                   std::string* err) override;

  // One retitle attempt; call on the UI thread.
  void Run();

  bool install_for_current_user() const { return install_for_current_user_; }
  int failed_retitle_attempts() const { return failed_retitle_attempts_; }

 private:
  bool End(const std::string& message, std::string* err);
  void FindUninstallName(const std::string& probe);
  void AskAboutConfiguration();
  void WalkList(std::vector<std::string>& files, std::string* last_path);
  void DeleteRegistryKeys();
  void DeleteLastPath(const std::string& last_path);
  void DeleteInstallationDirectory(const std::vector<std::string>& files);
  const std::string* FindProbe(const std::vector<std::string>& files, bool windows) const;

  UninstallerContext& context_;
  Options options_;
  const ProductProfile& profile_;
  bool install_for_current_user_ = false;
  int failed_retitle_attempts_ = 0;
  UninstallerWindow* window_ = nullptr;  // UI thread only
};

}  // namespace tarvenix

#endif  // RUNTIME_UNINSTALL_CHECKER_H_

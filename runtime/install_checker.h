#ifndef RUNTIME_INSTALL_CHECKER_H_
#define RUNTIME_INSTALL_CHECKER_H_

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/install/installer_context.h"
#include "framework/unpack/installer_listener.h"
#include "runtime/install_checker_state.h"
#include "runtime/pre_installer.h"
#include "runtime/product_profile.h"

namespace tarvenix {

// The listener's class names in "customData", one per product.
inline constexpr const char* kInstallCheckerClassName = "com.bv.lumivane.install.InstallChecker";
inline constexpr const char* kInstallCheckerScoutrelClassName =
    "com.bv.lumivane.install.InstallCheckerScoutrel";
inline constexpr const char* kProductName = kTarvenixProfile.name;
inline constexpr const char* kInstallationErrorTitle = "Installation Error";
inline constexpr const char* kInsufficientRightsMessage =
    "Unsufficient rights to install, please try as administrator";
// The runtime test itself is that of JavaChecker (17.0.3); the text names an
// older version, as the product always has.
inline constexpr const char* kRuntimeRequiredMessage =
    "Java JRE 64-Bit is required. Please install Java JRE 11.0.10 64-Bit or a more recent version";

// The maker's installation listener, for the product of its profile.
//
// Initialise, before any page, in every mode:
//  1. the running archive's file name becomes installer_exe_file_name (an
//     unknown archive is logged as passed over and leaves it empty);
//  2. Windows only, for a product with per-user installations: in graphical
//     mode the install-mode chooser, unless the relaunch marker shows this is
//     the elevated copy; otherwise install_for_current_user is the opposite
//     of the rights check. Without per-user installations it stays false;
//  3. the user-interface style (a GTK imitation replaced by the cross-platform
//     style, "Nimbus" as fallback; nothing to do without a graphical mode);
//  4. a file name holding "(" or ")" runs the installer again from a copy in
//     the temporary directory ("Halvoria<random>.jar", made with O_EXCL), as
//     `java.home`/bin/java [-DINSTALL_PATH=...] -DMULTIINSTANCE=true -jar COPY
//     followed by every one of the user's arguments, in the working directory
//     with the terminal passed through; the copy is removed and its exit
//     status becomes ours. This run keeps its single-instance lock while the
//     copy runs, so the copy runs under it instead of taking it (and never
//     removes a lock another installer holds). Any failure on the way removes
//     the copy and goes on here;
//  5. no rights and not for the current user (never off Windows), a runtime
//     older than 17.0.3 or unreadable, or a 32-bit runtime: an error titled
//     "Installation Error" through the prompt, then exit status 1.
// A step that ends the process requests its status through context.exit and
// makes Initialise return false.
//
// AfterFile: the directory of the first unpacked product executable (the
// profile's executable, its Windows one on Windows) becomes install_path.
// AfterPacks: an install_path ending in ".app/Contents/Resources" is
// completed into a macOS application bundle; errors are written to the trace
// stream and the installation goes on. The runtime copy "jre" that a pack's
// program made in the installation directory is recorded for uninstallation:
// it is no pack's file, yet the installation's own.
class InstallChecker : public InstallerListener {
 public:
  struct Options {
    InstallModeDialog* dialog = nullptr;  // the chooser's window, graphical mode only
    std::string working_dir = ".";        // where the relaunch marker lives
    std::FILE* trace = stderr;            // version and bundle errors
    std::vector<std::string> user_args;   // the user's arguments, for the relaunch
  };

  // `context` and `state` must outlive the listener.
  InstallChecker(InstallerContext& context, InstallCheckerState& state, Options options,
                 const ProductProfile& profile = kTarvenixProfile);
  ~InstallChecker() override;

  bool Initialise(std::string* err) override;
  bool IsFileListener() override { return true; }
  bool AfterPacks(const std::vector<PackRecord>& packs, ProgressListener* progress,
                  std::string* err) override;
  bool AfterFile(const std::string& path, const PackFileRecord& file, const PackRecord& pack,
                 std::string* err) override;

 private:
  void ChooseInstallMode();
  void ApplyUiStyle();
  // True when the copy ran (its status requested as ours).
  bool RelaunchFromCopy();
  bool Refuse(const std::string& message, std::string* err);
  void CompleteMacBundle(const std::string& install_path);
  void RegisterRuntimeCopy();

  InstallerContext& context_;
  InstallCheckerState& state_;
  Options options_;
  const ProductProfile& profile_;
  std::unique_ptr<AdminChecker> admin_;
  std::unique_ptr<PreInstaller> chooser_;
};

}  // namespace tarvenix

#endif  // RUNTIME_INSTALL_CHECKER_H_

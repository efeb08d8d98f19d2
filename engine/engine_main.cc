// The engine's entry: the hand-over from the Java bootstrap (hand_over.h),
// then one installation (installer_run.h) or one uninstallation
// (uninstaller_run.h) with the maker's listeners registered. Its exit status
// is the installer's or the uninstaller's.
//
// With TARVENIX_ENGINE_REPORT_HAND_OVER set in the environment, the engine
// instead reports the hand-over it received, one item a line, and exits 0
// (a check of the bootstrap's side of the contract; values exactly as
// received, nothing quoted or escaped):
//
//   mode install|uninstall
//   archive PATH
//   java-home PATH
//   property NAME=VALUE      one line per property, in name order
//   argument VALUE           one line per user argument, in order
//
// A malformed command line gives one line on stderr and exit 1.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "framework/base/hand_over.h"
#include "framework/base/signal_cleanup.h"
#include "framework/install/installer_run.h"
#include "framework/uninstall/uninstaller_run.h"
#include "panels/page_registrations.h"
#include "panels/product_menu_entry.h"
#include "panels/product_outside_files.h"
#include "panels/uninstaller_desktop_entry.h"
#include "runtime/install_checker.h"
#include "runtime/install_checker_state.h"
#include "runtime/install_mode_dialog_maker.h"
#include "runtime/main_entry.h"
#include "runtime/product_profile.h"
#include "runtime/runtime_registrations.h"
#include "runtime/uninstall_checker.h"

namespace {

int Run(const tarvenix::HandOver& hand_over);

int ReportHandOver(const tarvenix::HandOver& hand_over) {
  std::printf("mode %s\n", tarvenix::ModeName(hand_over.mode));
  std::printf("archive %s\n", hand_over.archive.c_str());
  std::printf("java-home %s\n", hand_over.java_home.c_str());
  for (const auto& [name, value] : hand_over.properties) {
    std::printf("property %s=%s\n", name.c_str(), value.c_str());
  }
  for (const std::string& arg : hand_over.user_args) std::printf("argument %s\n", arg.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  tarvenix::HandOver hand_over;
  std::string err;
  if (!tarvenix::ParseHandOver(argc, argv, &hand_over, &err)) {
    std::fprintf(stderr, "tarvenix-engine: %s\n", err.c_str());
    return 1;
  }
  if (std::getenv("TARVENIX_ENGINE_REPORT_HAND_OVER") != nullptr) return ReportHandOver(hand_over);
  // An engine whose runtime has gone has nobody to report to and nobody to
  // remove its directory: it stops, takes its work back and cleans up itself.
  tarvenix::SignalCleanup::InstallHandlers();
  tarvenix::SignalCleanup::StopWithParent();
  const int status = Run(hand_over);
  tarvenix::SignalCleanup::RemoveDirectoryOfOrphan();
  return status;
}

namespace {

int Run(const tarvenix::HandOver& hand_over) {
  if (hand_over.mode == tarvenix::HandOver::Mode::kUninstall) {
    tarvenix::UninstallerRunOptions options;
    // The name its installers lock under (the installer's "appName").
    options.app_name = tarvenix::kProductName;
    options.line_editing =
        tarvenix::ConsoleLineEditingAllowed(tarvenix::SystemProperties(hand_over.properties));
    options.menu_entry_names = {tarvenix::kProductMenuEntryName,
                                tarvenix::kUninstallerDesktopEntryName};
    for (const auto& [listener, profile] :
         {std::pair{tarvenix::kUninstallCheckerClassName, &tarvenix::kTarvenixProfile},
          std::pair{tarvenix::kUninstallCheckerScoutrelClassName, &tarvenix::kScoutrelProfile}}) {
      options.products_by_listener[listener] = {
          profile->name, {profile->menu_entry_name, tarvenix::kUninstallerDesktopEntryName}};
    }
    return tarvenix::RunUninstaller(
        hand_over,
        [](tarvenix::UninstallerContext& /*context*/,
           tarvenix::UninstallerListenerFactory& listeners) {
          tarvenix::RegisterRuntimeUninstallerListeners(&listeners);
        },
        options);
  }

  // The listeners' shared results live as long as the run, and so does the
  // install-mode chooser's window (a graphical run on Windows only).
  tarvenix::InstallCheckerState install_checker_state;
  std::unique_ptr<tarvenix::InstallModeDialog> install_mode_dialog;
  tarvenix::InstallerRunOptions options;
  options.line_editing =
      tarvenix::ConsoleLineEditingAllowed(tarvenix::SystemProperties(hand_over.properties));
  return tarvenix::RunInstaller(
      hand_over,
      [&install_checker_state, &install_mode_dialog, &hand_over](
          tarvenix::InstallerContext& context, tarvenix::ListenerFactory& listeners,
          tarvenix::PanelRegistry& pages) {
        tarvenix::InstallChecker::Options checker;
        checker.user_args = hand_over.user_args;
        install_mode_dialog = tarvenix::MakeInstallModeDialog(*context.data);
        checker.dialog = install_mode_dialog.get();
        tarvenix::RegisterRuntimeListeners(&listeners, &install_checker_state, checker);
        tarvenix::RegisterTarvenixPages(&pages, &install_checker_state);
        tarvenix::WatchProductOutsideFiles(context);
      },
      options);
}

}  // namespace

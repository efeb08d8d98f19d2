#ifndef PANELS_INSTALLATION_RIGHTS_H_
#define PANELS_INSTALLATION_RIGHTS_H_

// Whether a chosen installation directory may be used, and the removal of an
// earlier installation found there, as every form of the installation-path
// page runs them before it lets the user go on.
//
// A directory holds an earlier installation when the product's marker exists
// below it ("plugins/filemanager.jar" for Tarvenix, the executable "Scoutrel"
// or else "Scoutrel.exe" for Scoutrel) and it holds the product's
// installation record (installation_record.h). Such a directory is refused
// while some process holds the marker open (the product is running from it);
// otherwise it is accepted and emptied. Any other directory is accepted when
// it is missing, empty, or holds only one of the left-overs of an earlier
// removal: an empty "Uninstaller" directory, or (Tarvenix only) a "db"
// directory whose only entry is "extra_templates". Anything else there is
// someone else's data and refused.

#include <functional>
#include <string>
#include <vector>

#include "framework/base/exit_request.h"
#include "framework/base/logger.h"
#include "framework/base/process_runner.h"
#include "framework/base/system_properties.h"
#include "runtime/product_profile.h"
#include "runtime/running_instance_probe.h"

namespace tarvenix {

inline constexpr const char* kProductRunningText =
    kTarvenixProfile.running_while_installing_message;
inline constexpr char kInsufficientRightsText[] =
    "Unsufficient rights to uninstall, please try as administrator";
inline constexpr const char* kForeignDirectoryText = kTarvenixProfile.foreign_directory_message;
inline constexpr char kUninstallationErrorTitle[] = "Uninstallation error";
inline constexpr char kInstallationErrorTitle[] = "Installation error";

// The entry name that removal keeps, at any depth: the user's own templates.
inline constexpr char kKeptEntryName[] = "extra_templates";

// Where the check's reports go: a message box with `title` (graphical), or a
// line holding only `text` (console, error stream).
using ReportChannel = std::function<void(const std::string& title, const std::string& text)>;

// A channel that prints each report's text as one line through `println`.
ReportChannel LineReportChannel(std::function<void(const std::string&)> println);

class InstallationRights {
 public:
  // The places the open-files tool is looked for, in order.
  static std::vector<std::string> DefaultOpenFilesTools() { return kOpenFilesTools; }

  // Everything must outlive the object. `properties` decide the system;
  // `app_name` is the product whose installation record counts; `profile`
  // gives its marker, accepted left-overs and messages.
  InstallationRights(const SystemProperties& properties, ProcessRunner& runner, Logger& logger,
                     ExitRequest& exit, std::string app_name,
                     std::vector<std::string> open_files_tools = DefaultOpenFilesTools(),
                     const ProductProfile& profile = kTarvenixProfile)
      : properties_(properties),
        runner_(runner),
        logger_(logger),
        exit_(exit),
        app_name_(std::move(app_name)),
        tools_(std::move(open_files_tools)),
        profile_(profile) {}

  // Checks `dir` as NormalizeInstallDir names it (relative paths count from
  // the user's start directory, "." and ".." resolved) and, when
  // it is accepted, removes the earlier installation in it
  // (RemoveEarlierInstallation). Refusals are reported through `report` and
  // give false with nothing deleted. When the probe copy beside the marker
  // cannot be made, the user lacks the rights to replace the installation:
  // exit status 1 is requested from `exit` and the result is false; the
  // caller must then stop.
  //
  // The in-use test is the product's running-instance probe
  // (runtime/running_instance_probe.h) on the marker.
  //
  // On macOS `dir` names an application bundle or its "Contents/Resources"
  // directory: the checks look inside "Contents/Resources", and removal
  // takes the whole bundle.
  bool Check(const std::string& dir, const ReportChannel& report);

 private:
  const SystemProperties& properties_;
  ProcessRunner& runner_;
  Logger& logger_;
  ExitRequest& exit_;
  std::string app_name_;
  std::vector<std::string> tools_;
  const ProductProfile& profile_;
};

// Removes everything at and below `path` except entries named
// kKeptEntryName (and the directories that hold them), silently going past
// whatever cannot be deleted. A symbolic link below `path` is removed as a
// link, never followed, so nothing outside `path` is touched. When `path`
// itself is a symbolic link to a directory, that directory's entries go and
// the link stays.
void RemoveEarlierInstallation(const std::string& path);

}  // namespace tarvenix

#endif  // PANELS_INSTALLATION_RIGHTS_H_

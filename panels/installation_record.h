#ifndef PANELS_INSTALLATION_RECORD_H_
#define PANELS_INSTALLATION_RECORD_H_

#include <string>

namespace tarvenix {

// Whether the directory `dir` (absolute, normalised) holds the record that an
// installation of the product `app_name` leaves behind: a
// ".installationinformation" that reads back and whose APP_NAME is
// `app_name`, or an "Uninstaller/uninstaller.jar" whose installation log
// names `dir` as its installation directory. The marker file alone proves
// nothing: anyone may have a "plugins/filemanager.jar" in a directory of
// their own, and an earlier installation is emptied without a question.
bool HoldsInstallationRecord(const std::string& dir, const std::string& app_name);

}  // namespace tarvenix

#endif  // PANELS_INSTALLATION_RECORD_H_

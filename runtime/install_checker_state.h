#ifndef RUNTIME_INSTALL_CHECKER_STATE_H_
#define RUNTIME_INSTALL_CHECKER_STATE_H_

#include <mutex>
#include <optional>
#include <string>

namespace tarvenix {

// The installation listener's installer-wide results, one object per
// installer run (owned by the run, handed to the listener, the install-mode
// chooser and the pages that read them):
//   install_path                 directory of the first unpacked product
//                                executable; none until unpacking sets it
//   install_for_current_user     the installation is for this user only
//   re_execute_with_admin_rights an elevated copy was started; this one ends
//   installer_exe_file_name      file name of the running installer archive
// Safe from the start-up, UI and unpacking threads.
class InstallCheckerState {
 public:
  std::optional<std::string> install_path() const {
    std::lock_guard lock(mutex_);
    return install_path_;
  }
  void set_install_path(std::string path) {
    std::lock_guard lock(mutex_);
    install_path_ = std::move(path);
  }
  bool install_for_current_user() const {
    std::lock_guard lock(mutex_);
    return install_for_current_user_;
  }
  void set_install_for_current_user(bool value) {
    std::lock_guard lock(mutex_);
    install_for_current_user_ = value;
  }
  bool re_execute_with_admin_rights() const {
    std::lock_guard lock(mutex_);
    return re_execute_with_admin_rights_;
  }
  void set_re_execute_with_admin_rights(bool value) {
    std::lock_guard lock(mutex_);
    re_execute_with_admin_rights_ = value;
  }
  std::string installer_exe_file_name() const {
    std::lock_guard lock(mutex_);
    return installer_exe_file_name_;
  }
  void set_installer_exe_file_name(std::string name) {
    std::lock_guard lock(mutex_);
    installer_exe_file_name_ = std::move(name);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> install_path_;
  bool install_for_current_user_ = false;
  bool re_execute_with_admin_rights_ = false;
  std::string installer_exe_file_name_;
};

}  // namespace tarvenix

#endif  // RUNTIME_INSTALL_CHECKER_STATE_H_

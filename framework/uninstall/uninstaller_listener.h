#ifndef FRAMEWORK_UNINSTALL_UNINSTALLER_LISTENER_H_
#define FRAMEWORK_UNINSTALL_UNINSTALLER_LISTENER_H_

#include <string>
#include <vector>

namespace tarvenix {

class ProgressListener;

// A listener around uninstallation. Initialise() runs once the listeners are
// made, before the confirmation question, and may end the process. The
// deletion (uninstaller_deletion.h) then calls, on its thread:
// BeforeDelete with every path to delete, in descending order, before anything
// is deleted; per path, when IsFileListener(), BeforeDeleteFile, the deletion,
// AfterDeleteFile; last AfterDelete with the same list. The framework asks
// IsFileListener() once at registration and before each file call.
//
// `files` may be changed by BeforeDelete and AfterDelete: a path taken out of
// it after deletion is left out of the report of paths left behind.
//
// A listener that must end the uninstaller requests its exit status through
// UninstallerContext::exit and returns false (with *err saying why); nothing
// is deleted after that.
class UninstallerListener {
 public:
  virtual ~UninstallerListener() = default;

  virtual bool Initialise(std::string* err) = 0;
  virtual bool IsFileListener() = 0;
  virtual bool BeforeDelete(std::vector<std::string>& files, ProgressListener* progress,
                            std::string* err) = 0;
  virtual bool BeforeDeleteFile(const std::string& path, std::string* err) = 0;
  virtual bool AfterDeleteFile(const std::string& path, std::string* err) = 0;
  virtual bool AfterDelete(std::vector<std::string>& files, ProgressListener* progress,
                           std::string* err) = 0;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNINSTALL_UNINSTALLER_LISTENER_H_

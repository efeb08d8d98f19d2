#include "runtime/running_instance_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "framework/base/target_path.h"

namespace tarvenix {
namespace {

bool CopyBeside(const std::string& from, const std::string& to, std::string* err) {
  // O_EXCL after the unlink: whatever sat at `to` (a link to a file of
  // someone else's, say) is replaced, never written through.
  ::unlink(to.c_str());
  ScopedFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!out.valid()) {
    *err = to + ": " + ErrnoText(errno);
    return false;
  }
  if (!CopyFileToFd(from, from, out.get(), to, err)) return false;
  if (::close(out.Release()) != 0) {
    *err = to + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

}  // namespace

ProbeResult ProbeRunningInstance(const std::string& probe, const SystemProperties& properties,
                                 ProcessRunner& runner, Logger& logger,
                                 const std::vector<std::string>& tools) {
  const std::string copy = probe + "1";
  std::string err;
  // A half-removed installation must stay removable: nothing can hold open a
  // file that is not there.
  struct stat probe_st;
  if (::lstat(probe.c_str(), &probe_st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    logger.Info(probe + " does not exist; nothing can be using it");
    return ProbeResult::kNotRunning;
  }
  if (!CopyBeside(probe, copy, &err)) {
    logger.PassedOver(err);
    ::unlink(copy.c_str());
    return ProbeResult::kCopyFailed;
  }
  if (properties.IsWindows()) {
    if (::unlink(probe.c_str()) != 0) {
      ::unlink(copy.c_str());
      return ProbeResult::kRunning;
    }
    if (::rename(copy.c_str(), probe.c_str()) != 0) {
      logger.PassedOver(copy + ": " + ErrnoText(errno));
      return ProbeResult::kRunning;
    }
    return ProbeResult::kNotRunning;
  }
  if (::unlink(copy.c_str()) != 0) {
    // Whatever keeps the copy from going may keep the installation too:
    // better count it as in use than half-remove it.
    logger.PassedOver(copy + ": " + ErrnoText(errno));
    return ProbeResult::kRunning;
  }
  const std::string absolute = NormalizeInstallDir(probe);
  for (const std::string& tool : tools) {
    struct stat st;
    if (::stat(tool.c_str(), &st) != 0) continue;
    ProcessRunner::Options options;
    options.capture_output = true;
    ProcessRunner::Result result = runner.Run({tool, absolute}, options);
    if (!result.started) {
      logger.PassedOver(tool + ": " + result.error);
      return ProbeResult::kRunning;
    }
    logger.Info(tool + " " + absolute + " exit " + std::to_string(result.exit_code));
    return result.exit_code == 0 ? ProbeResult::kRunning : ProbeResult::kNotRunning;
  }
  return ProbeResult::kNotRunning;
}

}  // namespace tarvenix

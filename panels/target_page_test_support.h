#ifndef PANELS_TARGET_PAGE_TEST_SUPPORT_H_
#define PANELS_TARGET_PAGE_TEST_SUPPORT_H_

// Shared by the tests of the installation-path page.

#include <fcntl.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/message_table.h"
#include "archive/zip_writer.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "common/test_support.h"
#include "framework/base/process_runner.h"
#include "framework/base/start_directory.h"
#include "framework/base/system_properties.h"
#include "framework/files/install_log.h"
#include "framework/files/installation_information_file.h"
#include "framework/install/installer_context.h"
#include "framework/install/uninstaller_archive.h"

namespace tarvenix::test {

// Records every command line and answers with `result` instead of running.
class FakeProcessRunner : public ProcessRunner {
 public:
  std::vector<std::vector<std::string>> commands;
  Result result{.started = true, .exit_code = 1};

  Result Run(const std::vector<std::string>& argv, const Options& /*options*/) override {
    commands.push_back(argv);
    return result;
  }
};

// Makes each entry below `root`: a name ending in "/" is a directory, any
// other a small file.
inline void MakeTree(const std::string& root, const std::vector<std::string>& entries) {
  std::filesystem::create_directories(root);
  for (const std::string& entry : entries) {
    if (entry.ends_with("/")) {
      std::filesystem::create_directories(root + "/" + entry);
    } else {
      WriteFile(root + "/" + entry, "content of " + entry);
    }
  }
}

// Makes `entries` below `dir` as MakeTree does, then the record an
// installation of `app_name` leaves there: its ".installationinformation".
inline void MakeEarlierInstallation(const std::string& dir, const std::vector<std::string>& entries,
                                    const std::string& app_name = "Tarvenix") {
  MakeTree(dir, entries);
  Variables variables;
  variables.Set("APP_NAME", app_name);
  variables.Set("INSTALL_PATH", dir);
  std::string err;
  EXPECT_TRUE(WriteInstallationInformationFile(dir, {}, variables, &err)) << err;
}

// Writes `dir`/Uninstaller/uninstaller.jar holding only an installation log
// whose directory is `logged_dir`.
inline void MakeUninstallerNaming(const std::string& dir, const std::string& logged_dir) {
  std::filesystem::create_directories(dir + "/Uninstaller");
  const std::string jar = dir + "/Uninstaller/uninstaller.jar";
  ScopedFd fd(::open(jar.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  ASSERT_TRUE(fd.valid()) << jar;
  ZipWriter writer(fd.get(), jar);
  std::string err;
  InstallLog log{logged_dir, {logged_dir + "/plugins/filemanager.jar"}};
  ASSERT_TRUE(writer.AddBytes(kInstallLogEntry, 0, EncodeInstallLog(log), &err) &&
              writer.Finish(&err))
      << err;
}

// Whether something (a dangling link too) is at `path`.
inline bool Present(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// Every path below `root`, relative, sorted ("" when `root` is missing).
inline std::set<std::string> TreeOf(const std::string& root) {
  std::set<std::string> paths;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    paths.insert(std::filesystem::relative(it->path(), root).string());
  }
  return paths;
}

// An installer context over `data` with a fake runner; the logger's INFO
// lines are kept.
struct PageContext {
  explicit PageContext(InstallData* data) {
    logger.AddSink(LogLevel::kInfo,
                   [this](LogLevel, const std::string& line) { log.push_back(line); });
    context.data = data;
    context.logger = &logger;
    context.runner = &runner;
    context.exit = &exit;
  }
  Logger logger;
  FakeProcessRunner runner;
  ExitRequest exit;
  InstallerContext context;
  std::vector<std::string> log;
};

// The path page's surroundings on an `os_name` machine: the English
// messages, a home and a start directory below a temporary directory, and
// the environment variables the page reads (env_, through Env()).
class TargetPageTestBase : public ::testing::Test {
 protected:
  explicit TargetPageTestBase(const char* os_name) : page_(&data_) {
    std::string err;
    EXPECT_TRUE(ParseMessageTable(ReadFile(SourcePath("resources/langpacks/eng.xml")), "eng.xml",
                                  &data_.messages, &err))
        << err;
    data_.properties =
        SystemProperties({{"os.name", os_name}, {"user.home", home_}, {"file.separator", "/"}});
    data_.variables.Set("APP_NAME", "Tarvenix");
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(start_);
  }

  std::function<std::optional<std::string>(const std::string&)> Env() {
    return [this](const std::string& name) -> std::optional<std::string> {
      auto it = env_.find(name);
      if (it == env_.end()) return std::nullopt;
      return it->second;
    };
  }
  std::optional<std::string> InstallPath() const { return data_.variables.Get("INSTALL_PATH"); }

  TempDir tmp_;
  const std::string home_ = tmp_.Path("home");
  const std::string start_ = tmp_.Path("start");
  ScopedEnv start_env_{kStartDirectoryEnv, start_};
  InstallData data_;
  PageContext page_;
  std::map<std::string, std::string> env_;
};

}  // namespace tarvenix::test

#endif  // PANELS_TARGET_PAGE_TEST_SUPPORT_H_

#ifndef FRAMEWORK_FILES_JAVA_TOOLS_TEST_SUPPORT_H_
#define FRAMEWORK_FILES_JAVA_TOOLS_TEST_SUPPORT_H_

// Test-only: compiles the Java helper programs of source folders once per
// build (under build/java-test-tools/, keyed by their content) and runs them
// on the JDK the project builds with. Each test runs in a process of its own,
// so compiling once saves a javac start per test; parallel tests race safely
// because each compiles into a private directory and renames it into place.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix::test {

// The code every tool shares: how texts cross the command line (HexText).
inline constexpr char kSharedJavaTools[] = "framework/files/java_tools_testdata";

// The class directory of the *.java files in source folder `relative_dir`,
// compiled together with the shared ones.
inline std::string CompiledJavaTools(const std::string& relative_dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> sources;
  std::string contents;
  for (const std::string& dir : {std::string(kSharedJavaTools), relative_dir}) {
    for (const auto& entry : fs::directory_iterator(SourcePath(dir))) {
      if (entry.path().extension() == ".java") sources.push_back(entry.path().string());
    }
  }
  std::sort(sources.begin(), sources.end());
  for (const std::string& source : sources) contents += source + ReadFile(source);
  std::string classes = std::string(TARVENIX_BINARY_DIR) + "/java-test-tools/" +
                        fs::path(relative_dir).filename().string() + "-" +
                        std::to_string(std::hash<std::string>()(contents));
  if (fs::is_directory(classes)) return classes;

  std::string building = classes + ".tmp" + std::to_string(::getpid());
  fs::create_directories(building);
  std::vector<std::string> argv = {JdkPath("bin/javac"), "--release", "17", "-d", building};
  argv.insert(argv.end(), sources.begin(), sources.end());
  ProcessResult javac = RunProcess(argv);
  EXPECT_EQ(javac.exit_code, 0) << javac.out << javac.err;
  if (::rename(building.c_str(), classes.c_str()) != 0) RemoveTree(building);  // lost the race
  return classes;
}

// The tools' encoding of a text on their command line and output: its bytes
// in lower-case hex.
inline std::string Hex(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) out += {kDigits[c >> 4], kDigits[c & 15]};
  return out;
}

inline std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

}  // namespace tarvenix::test

#endif  // FRAMEWORK_FILES_JAVA_TOOLS_TEST_SUPPORT_H_

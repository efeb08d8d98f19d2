/*
 * Judges an installation by walking the payload tree and comparing it with the installed
 * directory, then checking what the payload alone cannot show: execute permission and files made
 * during installation. Faults are collected, not stopped at, so one run lists several problems in
 * the order found. A small line reader serves tests that inspect text files.
 */
#include "tests/installed_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "common/test_support.h"

namespace tarvenix::e2e {
namespace {

namespace fs = std::filesystem;

// Programs that run at installation and are deleted afterwards.
const std::set<std::string> kNotKept = {"Uninstaller/copy_jre.sh", "setup_desktop_entry.sh"};

// The four-iterator comparison also covers length: "ab" and "abc" differ. A file that cannot be
// opened counts as different.
bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// Tests the owner's execute bit, following symbolic links; a path that cannot be examined is not
// executable.
bool IsExecutable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR) != 0;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

std::string DemoPayloadDir() { return TARVENIX_DEMO_PAYLOAD_DIR; }

std::vector<std::string> InstallationFaults(const std::string& install_dir,
                                            bool uninstaller_entry) {
  std::vector<std::string> faults;
  std::error_code ec;
  size_t files = 0;
  for (const fs::directory_entry& pack : fs::directory_iterator(DemoPayloadDir(), ec)) {
    for (auto it = fs::recursive_directory_iterator(pack.path(), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      // Dropping the pack directory merges the packs into one tree: P/help/a.txt is expected at
      // install_dir/help/a.txt.
      const std::string relative = fs::relative(it->path(), pack.path()).string();
      const std::string installed = install_dir + "/" + relative;
      // These must be gone afterwards, so presence is the fault here; they do not count towards
      // the minimum below.
      if (kNotKept.count(relative) != 0) {
        if (::access(installed.c_str(), F_OK) == 0) faults.push_back("kept: " + relative);
        continue;
      }
      ++files;
      if (!fs::is_regular_file(installed)) {
        faults.push_back("missing: " + relative);
      } else if (!SameBytes(it->path().string(), installed)) {
        faults.push_back("different: " + relative);
      }
    }
  }
  if (ec) faults.push_back("cannot read the payload " + DemoPayloadDir() + ": " + ec.message());
  // An empty payload would otherwise match any directory, as there would be nothing to compare.
  if (files < 20) faults.push_back("payload too small: " + std::to_string(files) + " files");
  for (const char* program : {"Tarvenix", "Uninstaller/uninstall.sh", "jre/bin/java"}) {
    if (!IsExecutable(install_dir + "/" + program)) {
      faults.push_back(std::string("not executable: ") + program);
    }
  }
  // These are checked for presence only, without comparing their contents.
  std::vector<std::string> made = {".installationinformation", "Uninstaller/uninstaller.jar",
                                   "jre/lib/modules"};
  if (uninstaller_entry) made.push_back("Uninstaller/startuninstall.desktop");
  for (const std::string& file : made) {
    if (!fs::is_regular_file(install_dir + "/" + file)) faults.push_back("missing: " + file);
  }
  // Without the flag the entry must be absent, so both values of `uninstaller_entry` are checked.
  if (!uninstaller_entry && Exists(install_dir + "/Uninstaller/startuninstall.desktop")) {
    faults.push_back("unexpected: Uninstaller/startuninstall.desktop");
  }
  return faults;
}

// An unreadable file gives no lines; blank lines are kept, and so is a last line without a
// newline.
std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tarvenix::e2e

#include "panels/uninstaller_desktop_entry.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;
using test::RunProcess;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

SystemProperties Os(const char* name) { return SystemProperties({{"os.name", name}}); }

// A final LF adds no empty line: "a\nb\n" gives two lines. Without a final LF, end is npos and
// substr cuts the oversized count down to what is left.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// The mask drops the file type, leaving permission and special bits. EXPECT is used because ASSERT
// cannot return from a function with a result; after a failed stat the zeroed struct yields 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// What desktop-file-validate says about an entry, less its one complaint about
// the nine lines themselves: they localise GenericName without giving the
// plain key, which desktops do not mind.
std::string ValidatorComplaints(const std::string& entry) {
  ProcessResult valid = RunProcess({"desktop-file-validate", entry});
  std::string complaints = valid.out + valid.err;
  // The expected message has to match the validator's wording exactly, including the path in
  // front, so that any other complaint stays in the result and fails the test.
  const std::string known = entry +
                            ": error: key \"GenericName[en_US.UTF-8]\" in group \"Desktop Entry\" "
                            "is a localized key, but there is no non-localized key "
                            "\"GenericName\"\n";
  for (size_t at; (at = complaints.find(known)) != std::string::npos;)
    complaints.erase(at, known.size());
  return complaints;
}

// The entry is checked by the desktop-file utilities' validator, and started
// by GLib's launcher: the uninstaller script it starts records how it was
// called, which shows how a desktop reads the Exec line.
TEST(UninstallerDesktopEntryTest, StartsTheUninstallerFromAnyDirectory) {
  // The rows aim at different layers. The raw string holds a literal backslash followed by n,
  // whereas the later "line\nbreak" holds a real line feed; the two must stay distinct after
  // escaping.
  const char* const dir_names[] = {
      "Tarvenix",
      "Tarvenix 6.18 (copy)",
      R"(in st $HOME "q" 'a' b\s `c` \n \\)",
      "all <>~|&;*?#= reserved",
      "line\nbreak and\ttab",
      "unicode caf\xC3\xA9",
  };
  for (const char* dir_name : dir_names) {
    SCOPED_TRACE(dir_name);
    test::TempDir root;
    std::string base = root.Path(dir_name);  // no trailing "/": one is added
    std::string uninstaller = base + "/Uninstaller/";
    std::string record = root.Path("started");
    // The script writes to a temporary name and then renames it, so once the record exists its
    // content is complete. The record lies in the root, outside the oddly named directory, which
    // keeps those characters out of the script's own quoting.
    test::WriteFile(uninstaller + "uninstall.sh",
                    "#!/bin/sh\nprintf '%s\\n%s' \"$0\" \"$#\" > '" + record + ".tmp'\nmv '" +
                        record + ".tmp' '" + record + "'\n",
                    0755);

    UninstallData uninstall;
    std::string err;
    ASSERT_TRUE(WriteUninstallerDesktopEntry(Os("Linux"), base, uninstall, &err)) << err;
    std::string entry = uninstaller + "startuninstall.desktop";
    // The executable is listed although this test never creates it: registering takes the path
    // alone.
    EXPECT_THAT(uninstall.Files(), ElementsAre(entry, base + "/Tarvenix"));

    std::vector<std::string> lines = Lines(test::ReadFile(entry));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "[Desktop Entry]");
    EXPECT_EQ(lines[1], "Name=startuninstall");
    EXPECT_EQ(lines[2], "Comment=Start the Tarvenix uninstaller");
    EXPECT_TRUE(lines[3].starts_with("Exec=")) << lines[3];
    EXPECT_EQ(lines[4], "Terminal=false");
    EXPECT_EQ(lines[5], "Type=Application");
    EXPECT_EQ(lines[6], "StartupNotify=true");
    EXPECT_EQ(lines[7], "Icon=" + DesktopEntryString(uninstaller + "uninstall.ico"));
    EXPECT_EQ(lines[8], "GenericName[en_US.UTF-8]=startuninstall");
    // Compares pointers, which picks out the first row, the one whose name has no reserved
    // character.
    if (dir_name == dir_names[0]) {
      EXPECT_EQ(lines[3], "Exec=" + uninstaller + "uninstall.sh") << "nothing to quote";
    }

    EXPECT_EQ(ValidatorComplaints(entry), "");

    ProcessResult launched = RunProcess({"gio", "launch", entry});
    ASSERT_EQ(launched.exit_code, 0) << launched.out << launched.err;
    // The launcher may return before the script has finished, so the record is polled for. The
    // deadline turns a script that never starts into a failure instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(record)) << "the uninstaller was not started";
    // The script reports its own path and argument count. A path split at a blank would change $0
    // or give a count other than 0.
    EXPECT_EQ(test::ReadFile(record), uninstaller + "uninstall.sh\n0");
  }
}

// GLib checks that the program exists before it turns "%%" into "%", so it
// cannot start a program whose path holds a percent sign; the line is what
// the format asks for all the same.
TEST(UninstallerDesktopEntryTest, DoublesPercentSigns) {
  test::TempDir root;
  std::string base = root.Path("100% \"q\"");
  fs::create_directories(base + "/Uninstaller");
  UninstallData uninstall;
  std::string err;
  ASSERT_TRUE(WriteUninstallerDesktopEntry(Os("Linux"), base, uninstall, &err)) << err;
  std::string entry = base + "/Uninstaller/startuninstall.desktop";
  // The percent sign is doubled, then the blank and quotes force quoting, turning "q" into \"q\".
  // String escaping doubles each backslash, so the file holds \\"q\\", and the C++ literal doubles
  // them once more.
  EXPECT_EQ(Lines(test::ReadFile(entry))[3],
            "Exec=\"" + root.path() + "/100%% \\\\\"q\\\\\"/Uninstaller/uninstall.sh\"");
  EXPECT_EQ(ValidatorComplaints(entry), "");
}

TEST(UninstallerDesktopEntryTest, AddsOnlyTheOwnersExecuteBit) {
  // A new file starts as 0666 less the umask 022, that is 0644, and ends as 0744. With 0664 the
  // group keeps its write bit but gains no execute bit, giving 0764.
  struct Case {
    std::optional<mode_t> before;  // of an existing entry
    mode_t after;
  } cases[] = {{std::nullopt, 0744}, {0600, 0700}, {0664, 0764}, {0640, 0740}};
  // The umask belongs to the whole process and decides a new file's mode, so it is fixed here to
  // make the first case independent of the environment.
  mode_t old_umask = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.value_or(0));
    test::TempDir root;
    std::string entry = root.Path("Uninstaller/startuninstall.desktop");
    fs::create_directories(root.Path("Uninstaller"));
    if (c.before) test::WriteFile(entry, "old", *c.before);
    UninstallData uninstall;
    std::string err;
    // This base already ends in "/", unlike the one in the launch test, so the branch that adds no
    // slash is covered.
    ASSERT_TRUE(WriteUninstallerDesktopEntry(Os("Linux"), root.path() + "/", uninstall, &err))
        << err;
    EXPECT_EQ(ModeOf(entry), c.after);
    // The old content has to be replaced, not appended to, so the header must be at the very
    // start.
    EXPECT_THAT(test::ReadFile(entry), ::testing::StartsWith("[Desktop Entry]\n"));
  }
  ::umask(old_umask);
}

TEST(UninstallerDesktopEntryTest, OtherSystemsAndFailures) {
  test::TempDir root;
  std::string base = root.path() + "/";
  std::string err;

  // Each call gets its own UninstallData, so an entry recorded by one system cannot show up in
  // another's list.
  UninstallData unknown_base;
  EXPECT_TRUE(WriteUninstallerDesktopEntry(Os("Linux"), std::nullopt, unknown_base, &err));
  EXPECT_THAT(unknown_base.Files(), ElementsAre());

  UninstallData mac;
  EXPECT_TRUE(WriteUninstallerDesktopEntry(Os("Mac OS X"), base, mac, &err));
  EXPECT_THAT(mac.Files(), ElementsAre(base + "Tarvenix"));

  UninstallData windows;
  EXPECT_TRUE(WriteUninstallerDesktopEntry(Os("Windows 10"), base, windows, &err));
  EXPECT_THAT(windows.Files(), ElementsAre());
  // Checked after all three calls, so it also shows that the unknown base on Linux wrote nothing
  // here.
  EXPECT_TRUE(fs::is_empty(root.path())) << "no file outside Linux";

  // No Uninstaller directory: reported, nothing registered.
  UninstallData missing;
  // The parent directory is not created by the write. The failure returns before the first
  // AddFile, so the main executable stays unlisted as well.
  EXPECT_FALSE(WriteUninstallerDesktopEntry(Os("Linux"), base, missing, &err));
  // Only the path is matched, because the reason that goes with it is not fixed by this test.
  EXPECT_THAT(err, HasSubstr(base + "Uninstaller/startuninstall.desktop"));
  EXPECT_THAT(missing.Files(), ElementsAre());
}

}  // namespace
}  // namespace tarvenix

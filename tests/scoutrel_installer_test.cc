// The sibling product's installer through the real chain (launcher, runtime,
// bootstrap, engine) in its console and unattended forms: its path page
// judges a directory by Scoutrel's own marker and left-overs, its finish page
// touches neither the shell start-up file nor the preferences, and its
// unattended finish writes no uninstaller entry.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "panels/target_page_test_support.h"
#include "tests/installed_tree.h"
#include "tests/installer_user.h"
#include "tests/scoutrel_installation.h"

namespace tarvenix::e2e {
namespace {

using test::Exists;
using test::ProcessResult;
using test::TreeOf;
using ::testing::HasSubstr;

enum class Mode { kProperties, kAnswerFile };

ProcessResult InstallInto(const InstallerUser& user, Mode mode, const std::string& dir) {
  if (mode == Mode::kProperties) {
    const std::string properties = user.Scratch("install.properties");
    test::WriteFile(properties, "INSTALL_PATH=" + dir + "\n");
    return RunScoutrelInstaller(user, {"-options", properties});
  }
  const std::string answers = user.Scratch("answers.xml");
  test::WriteFile(answers, ScoutrelAnswerFile(dir));
  return RunScoutrelInstaller(user, {answers});
}

// What a directory holds before the installation goes there, and whether the
// path page takes it.
struct Layout {
  const char* label;
  std::vector<std::string> entries;
  // Made with an installation record naming this product (empty: none).
  std::string record_of;
  bool accepted;
};

const Layout kLayouts[] = {
    // The left-over that Tarvenix keeps for its users is someone's data here.
    {"only db/extra_templates", {"db/extra_templates/mine.tpl"}, "", false},
    {"only an empty db/extra_templates", {"db/extra_templates/"}, "", false},
    // Tarvenix's marker proves nothing for Scoutrel, even beside Scoutrel's
    // own installation record.
    {"only plugins/filemanager.jar", {"plugins/filemanager.jar"}, "", false},
    {"Tarvenix's marker and Scoutrel's record", {"plugins/filemanager.jar"}, "Scoutrel", false},
    // The product executable alone marks an earlier installation.
    {"the executable and the record", {"Scoutrel", "old-notes.txt"}, "Scoutrel", true},
    {"the Windows executable and the record", {"Scoutrel.exe", "old/x.cfg"}, "Scoutrel", true},
    {"the record without an executable", {"old-notes.txt"}, "Scoutrel", false},
    {"an earlier Tarvenix installation",
     {"plugins/filemanager.jar", "Tarvenix"},
     "Tarvenix",
     false},
    {"a lone empty Uninstaller", {"Uninstaller/"}, "", true},
};

TEST(ScoutrelInstallerTest, ThePathPageKnowsScoutrelsEarlierInstallations) {
  for (Mode mode : {Mode::kProperties, Mode::kAnswerFile}) {
    for (const Layout& layout : kLayouts) {
      const std::string label =
          std::string(mode == Mode::kProperties ? "properties, " : "answer file, ") + layout.label;
      SCOPED_TRACE(label);
      InstallerUser user;
      const std::string dir = user.Scratch("Scoutrel");
      if (layout.record_of.empty()) {
        test::MakeTree(dir, layout.entries);
      } else {
        test::MakeEarlierInstallation(dir, layout.entries, layout.record_of);
      }
      const std::set<std::string> before = TreeOf(dir);
      ProcessResult r = InstallInto(user, mode, dir);
      if (!layout.accepted) {
        EXPECT_EQ(r.exit_code, 1) << Describe(r);
        EXPECT_THAT(r.err, HasSubstr(kScoutrelForeignText));
        EXPECT_THAT(r.out, Not(HasSubstr("[ Unpacking finished ]")));
        EXPECT_EQ(TreeOf(dir), before) << "a refused directory was changed";
        continue;
      }
      ASSERT_EQ(r.exit_code, 0) << Describe(r);
      // Unattended: the finish page writes no uninstaller entry; from a
      // properties file it does nothing anyway.
      EXPECT_EQ(ScoutrelInstallationFaults(dir, /*uninstaller_entry=*/false),
                std::vector<std::string>{});
      // The earlier installation was emptied before unpacking.
      for (const char* gone : {"old-notes.txt", "old", "Scoutrel.exe"}) {
        EXPECT_FALSE(Exists(dir + "/" + gone)) << gone;
      }
    }
  }
}

// An unattended installation publishes nothing outside its directory: no
// uninstaller entry, no shell start-up file, no preference. The uninstaller
// entry of an earlier Tarvenix installation elsewhere is not the finish
// page's business either.
TEST(ScoutrelInstallerTest, AnUnattendedInstallationLeavesNoEntryAndNoExport) {
  InstallerUser user;
  const std::string dir = user.Scratch("Apps/Scoutrel 2");
  ProcessResult r = InstallInto(user, Mode::kAnswerFile, dir);
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_THAT(r.out, HasSubstr("[ Unpacking finished ]"));
  EXPECT_EQ(ScoutrelInstallationFaults(dir, /*uninstaller_entry=*/false),
            std::vector<std::string>{});
  EXPECT_FALSE(Exists(user.home() + "/.profile"));
  EXPECT_FALSE(Exists(user.home() + "/.zshrc"));
  EXPECT_EQ(user.Preferences(kAnalyticsNode), (std::map<std::string, std::string>{}));
  // The product it installed runs.
  ProcessResult product = user.Run({dir + "/Scoutrel", "--version"});
  EXPECT_EQ(product.exit_code, 0) << Describe(product);
  EXPECT_EQ(product.out, "Scoutrel 2.4.0\n");
}

// The console wizard: a directory holding only db/extra_templates is refused
// and the path asked again; the finish page then writes Scoutrel's
// uninstaller entry, and neither exports the directory nor records the usage
// setting, even with one given for the run.
TEST(ScoutrelInstallerTest, AConsoleInstallation) {
  InstallerUser user;
  const std::string templates = user.Scratch("Templates Only");
  test::MakeTree(templates, {"db/extra_templates/mine.tpl"});
  const std::set<std::string> before = TreeOf(templates);
  const std::string dir = user.Scratch("Console Scoutrel");
  test::WriteFile(user.Scratch("defaults.properties"), "AnalyticsCheckboxEnabled=ENABLED\n");

  std::string err;
  std::unique_ptr<PtySession> term =
      StartScoutrelOnTerminal(user, {"-console", "-defaults-file", "defaults.properties"}, &err);
  ASSERT_TRUE(term) << err;
  ASSERT_TRUE(term->Expect("Select target path [")) << term->transcript();
  term->SendLine(templates);
  ASSERT_TRUE(term->Expect("The directory already exists!")) << term->transcript();
  term->SendLine("y");
  ASSERT_TRUE(term->Expect(kScoutrelForeignText)) << term->transcript();
  ASSERT_TRUE(term->Expect("Select target path [")) << term->transcript();
  term->SendLine(dir);
  ASSERT_TRUE(term->Expect("Generate an automatic installation script")) << term->transcript();
  term->SendLine("n");
  ASSERT_TRUE(term->Expect("Installation was successful")) << term->transcript();
  ASSERT_TRUE(term->Expect("application installed on " + dir)) << term->transcript();
  EXPECT_EQ(term->Wait(), 0) << term->transcript();

  EXPECT_EQ(TreeOf(templates), before);
  EXPECT_EQ(ScoutrelInstallationFaults(dir, /*uninstaller_entry=*/true),
            std::vector<std::string>{});
  const std::vector<std::string> entry = FileLines(dir + "/Uninstaller/startuninstall.desktop");
  ASSERT_GE(entry.size(), 4u);
  EXPECT_EQ(entry[2], kScoutrelEntryComment);
  EXPECT_EQ(entry[3], "Exec=\"" + dir + "/Uninstaller/uninstall.sh\"");
  EXPECT_FALSE(Exists(user.home() + "/.profile"));
  EXPECT_EQ(user.Preferences(kAnalyticsNode), (std::map<std::string, std::string>{}));
}

}  // namespace
}  // namespace tarvenix::e2e

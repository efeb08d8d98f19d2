// The built installer as users run it: through the launcher, the delivered
// runtime and the bootstrap, in console mode on a real terminal, replaying an
// answer file, from a properties file, refusing directories it must not
// touch, and installing over an earlier installation.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/test_support.h"
#include "framework/files/installation_information_file.h"
#include "tests/answer_files.h"
#include "tests/console_dialogue.h"
#include "tests/installed_tree.h"
#include "tests/installer_user.h"

namespace tarvenix::e2e {
namespace {

using test::Exists;
using test::ProcessResult;

const char kPrefsNode[] = "/com/bv/library/analyticscore";
const char kTargetPanel[] = "com.bv.lumivane.install.QXTargetPanel";
const std::vector<std::string> kPackNames = {"Core",
                                             "Old DataBases",
                                             "Help",
                                             "Third Parties plugins",
                                             "Additional utilities",
                                             "Additional specific utilities",
                                             "jreBundle",
                                             "desktopfile"};

// What every finished installation leaves, whatever the mode: the payload,
// the runtime, the uninstaller, the product's menu entry (valid), and a
// product that starts from its own runtime.
void ExpectWorkingInstallation(const InstallerUser& user, const std::string& dir,
                               bool uninstaller_entry = true) {
  SCOPED_TRACE("installation " + dir);
  EXPECT_EQ(InstallationFaults(dir, uninstaller_entry), std::vector<std::string>{});

  ASSERT_TRUE(Exists(user.MenuEntryPath())) << user.MenuEntryPath();
  ProcessResult valid = user.Run({"desktop-file-validate", user.MenuEntryPath()});
  EXPECT_EQ(valid.exit_code, 0) << Describe(valid);
  bool exec_names_dir = false;
  for (const std::string& line : FileLines(user.MenuEntryPath())) {
    exec_names_dir = exec_names_dir || (line.starts_with("Exec=") &&
                                        line.find(dir + "/Tarvenix") != std::string::npos);
  }
  EXPECT_TRUE(exec_names_dir) << test::ReadFile(user.MenuEntryPath());

  // A relative project file arrives at the product as an absolute path.
  ProcessResult product = user.Run({dir + "/Tarvenix", "x.ioc"});
  EXPECT_EQ(product.exit_code, 0) << Describe(product);
  EXPECT_NE(product.out.find("Tarvenix 6.18.1\n"), std::string::npos) << product.out;
  EXPECT_NE(product.out.find("arg: " + user.Scratch("x.ioc") + "\n"), std::string::npos)
      << product.out;

  ProcessResult jar = user.Run({"unzip", "-l", dir + "/Uninstaller/uninstaller.jar"});
  EXPECT_LE(jar.exit_code, 1) << Describe(jar);
  EXPECT_NE(jar.out.find(" install.log\n"), std::string::npos) << jar.out;
}

std::vector<std::string> InstalledPacks(const std::string& dir) {
  InstallationInformation info;
  bool exists = false;
  std::string err;
  std::vector<std::string> names;
  if (!ReadInstallationInformationFile(dir, &info, &exists, &err)) {
    ADD_FAILURE() << err;
    return names;
  }
  for (const PackRecord& pack : info.packs) names.push_back(pack.name.value_or(""));
  return names;
}

// Installs unattended into `dir` and expects success.
void InstallUnattended(const InstallerUser& user, const std::string& dir) {
  const std::string answers = user.Scratch("answers-" + std::to_string(::getpid()) + ".xml");
  test::WriteFile(answers, FullAnswerFile(dir));
  ProcessResult r = user.RunInstaller({answers});
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
}

// Runs the installer from a properties file naming `dir`.
ProcessResult InstallFromProperties(const InstallerUser& user, const std::string& dir) {
  const std::string properties = user.Scratch("install.properties");
  // Properties escaping: a blank inside a value needs none, a backslash would.
  test::WriteFile(properties, "INSTALL_PATH=" + dir + "\n");
  return user.RunInstaller({"-options", properties});
}

// (a) Console installation on a terminal, answering every prompt and saving
// an answer file at the end; (b) that answer file replayed into a fresh
// directory by another user.
TEST(InstallerModesTest, ConsoleInstallationSavesAnAnswerFileThatReplays) {
  InstallerUser user;
  const std::string dir = user.Scratch("Console Tarvenix");
  const std::string answers = user.Scratch("saved answers.xml");
  std::string err;
  std::unique_ptr<PtySession> term = user.StartInstallerOnTerminal({"-console"}, &err);
  ASSERT_TRUE(term) << err;
  ASSERT_TRUE(AnswerDialogue(*term, ConsoleInstallationSavingAnswers(dir, answers), &err)) << err;
  ASSERT_TRUE(term->Expect("Installation was successful")) << term->transcript();
  ASSERT_TRUE(term->Expect("application installed on " + dir)) << term->transcript();
  EXPECT_EQ(term->Wait(), 0) << term->transcript();
  EXPECT_NE(term->transcript().find("[ Unpacking finished ]"), std::string::npos);

  ExpectWorkingInstallation(user, dir);
  EXPECT_EQ(user.Preferences(kPrefsNode),
            (std::map<std::string, std::string>{{"TARVENIXANALYTICSLICENCE", "true"},
                                                {"isEnableTARVENIX6.18.1", "ENABLED"}}));

  // The saved record names the directory chosen; replayed elsewhere (by
  // another user, into another directory) it installs again.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(answers.c_str())) << answers;
  pugi::xml_node path = doc.child("AutomatedInstallation").child(kTargetPanel).child("installpath");
  EXPECT_EQ(std::string(path.text().get()), dir);
  InstallerUser other;
  const std::string replayed = other.Scratch("Replayed Tarvenix");
  path.text().set(replayed.c_str());
  const std::string copy = other.Scratch("auto-install.xml");
  ASSERT_TRUE(doc.save_file(copy.c_str()));
  ProcessResult r = other.RunInstaller({copy});
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  EXPECT_NE(r.out.find("[ Processing package: Core (1/8) ]"), std::string::npos) << r.out;
  ExpectWorkingInstallation(other, replayed);
  // An unattended installation leaves the preferences alone.
  EXPECT_EQ(other.Preferences(kPrefsNode), (std::map<std::string, std::string>{}));
}

// (c) An installation from a properties file: the pages ask nothing, and the
// finish page does nothing (no uninstaller menu file, no preferences).
TEST(InstallerModesTest, InstallationFromAPropertiesFile) {
  InstallerUser user;
  const std::string dir = user.Scratch("From Properties");
  ProcessResult r = InstallFromProperties(user, dir);
  ASSERT_EQ(r.exit_code, 0) << Describe(r);
  ExpectWorkingInstallation(user, dir, /*uninstaller_entry=*/false);
  EXPECT_EQ(InstalledPacks(dir), kPackNames);
  EXPECT_EQ(user.Preferences(kPrefsNode), (std::map<std::string, std::string>{}));

  ProcessResult blank = InstallFromProperties(user, "  ");
  EXPECT_EQ(blank.exit_code, 1) << Describe(blank);
  EXPECT_NE(blank.err.find("Missing mandatory target path!"), std::string::npos) << blank.err;
}

// (d) Directories the installer must not touch, and the one left-over it
// accepts.
TEST(InstallerModesTest, RefusedAndAcceptedDirectories) {
  InstallerUser user;
  {
    SCOPED_TRACE("foreign content");
    const std::string dir = user.Scratch("foreign");
    test::WriteFile(dir + "/notes.txt", "mine");
    ProcessResult r = InstallFromProperties(user, dir);
    EXPECT_EQ(r.exit_code, 1) << Describe(r);
    EXPECT_NE(r.err.find("Invalid installation directory, directory is not a previous Tarvenix "
                         "installation and is not empty"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(test::ReadFile(dir + "/notes.txt"), "mine");
    EXPECT_FALSE(Exists(dir + "/Tarvenix"));
  }
  {
    SCOPED_TRACE("only db/extra_templates");
    const std::string dir = user.Scratch("templates only");
    test::WriteFile(dir + "/db/extra_templates/my template.xml", "<t/>");
    ProcessResult r = InstallFromProperties(user, dir);
    ASSERT_EQ(r.exit_code, 0) << Describe(r);
    EXPECT_EQ(test::ReadFile(dir + "/db/extra_templates/my template.xml"), "<t/>");
    ExpectWorkingInstallation(user, dir, /*uninstaller_entry=*/false);
  }
}

// (d) An earlier installation whose product is running: the real product
// holds plugins/filemanager.jar open and the real lsof sees it.
TEST(InstallerModesTest, AnInstallationInUseIsNotTouched) {
  InstallerUser user;
  const std::string dir = user.Scratch("In Use");
  ASSERT_NO_FATAL_FAILURE(InstallUnattended(user, dir));

  std::string err;
  PtySession::Options options;
  options.env = user.Env();
  std::unique_ptr<PtySession> product =
      PtySession::Start({dir + "/Tarvenix", "--wait"}, options, &err);
  ASSERT_TRUE(product) << err;
  ASSERT_TRUE(product->Expect("holding: ")) << product->transcript();

  ProcessResult r = InstallFromProperties(user, dir);
  EXPECT_EQ(r.exit_code, 1) << Describe(r);
  EXPECT_NE(r.err.find("Tarvenix is running, please close all instances before installing under "
                       "the same directory"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(InstallationFaults(dir), std::vector<std::string>{});
}

// (e) Installing over an earlier installation: it is removed first (the
// user's extra templates excepted), then installed anew.
TEST(InstallerModesTest, ReinstallRemovesTheEarlierInstallationButTheTemplates) {
  InstallerUser user;
  const std::string dir = user.Scratch("Reinstalled");
  ASSERT_NO_FATAL_FAILURE(InstallUnattended(user, dir));
  test::WriteFile(dir + "/db/extra_templates/kept.xml", "<kept/>");
  test::WriteFile(dir + "/plugins/extra_templates/also kept.txt", "kept");
  test::WriteFile(dir + "/plugins/stale-plugin.jar", "old");
  // A link inside the old installation that points outside it.
  test::WriteFile(user.Scratch("outside/precious.txt"), "precious");
  ASSERT_EQ(::symlink(user.Scratch("outside").c_str(), (dir + "/help/outside-link").c_str()), 0);

  ASSERT_NO_FATAL_FAILURE(InstallUnattended(user, dir));
  ExpectWorkingInstallation(user, dir);
  EXPECT_FALSE(Exists(dir + "/plugins/stale-plugin.jar"));
  EXPECT_FALSE(Exists(dir + "/help/outside-link"));
  EXPECT_EQ(test::ReadFile(user.Scratch("outside/precious.txt")), "precious");
  EXPECT_EQ(test::ReadFile(dir + "/db/extra_templates/kept.xml"), "<kept/>");
  EXPECT_EQ(test::ReadFile(dir + "/plugins/extra_templates/also kept.txt"), "kept");
  std::vector<std::string> packs = InstalledPacks(dir);
  ASSERT_GE(packs.size(), kPackNames.size());
  EXPECT_EQ(std::vector<std::string>(packs.begin(), packs.begin() + kPackNames.size()), kPackNames);
}

}  // namespace
}  // namespace tarvenix::e2e

// The installation-path page's macOS bundle rules and its Windows console
// default, in every form.

#include <filesystem>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/base/start_directory.h"
#include "framework/console/scripted_console.h"
#include "panels/installation_rights.h"
#include "panels/qx_target_console_panel.h"
#include "panels/scripted_dialogs_test_support.h"
#include "panels/target_page_test_support.h"
#include "panels/target_path_page.h"

namespace tarvenix {
namespace {

using test::MakeEarlierInstallation;
using test::MakeTree;
using test::Present;
using test::TreeOf;
using ::testing::ElementsAre;
using Answer = Prompt::Answer;

// Starts every test as macOS; the Windows test overwrites the two properties it needs in its own
// body.
class OtherSystemsTest : public test::TargetPageTestBase {
 protected:
  OtherSystemsTest() : TargetPageTestBase("Mac OS X") {}

  // Builds a new page for each call over the same data_, context and environment, so a test
  // changes those between calls and nothing held by an earlier page carries over.
  QXTargetConsolePanel ConsolePage() {
    QXTargetConsolePanel page(page_.context,
                              [this](const std::string& line) { err_lines_.push_back(line); });
    page.SetEnvironment(Env());
    return page;
  }
  std::vector<std::string> err_lines_;
};

// The checks look inside the bundle's resources, the removal takes the
// bundle, whichever of the two the caller names.
TEST_F(OtherSystemsTest, MacChecksInsideTheBundleAndRemovesIt) {
  for (const std::string suffix : {"", "/Contents/Resources"}) {
    SCOPED_TRACE(suffix);
    const std::string bundle = tmp_.Path("Applications/T.app");
    // An accepted check removes files from the bundle, so the second suffix needs the tree built
    // anew.
    std::filesystem::remove_all(bundle);
    MakeEarlierInstallation(bundle + "/Contents/Resources",
                            {"plugins/filemanager.jar", "db/extra_templates/mine.xml"});
    // These two lie outside Contents/Resources: their absence afterwards shows that the removal
    // began at the bundle, even when the caller named the resource directory.
    MakeTree(bundle, {"Contents/Info.plist", "Contents/MacOS/Tarvenix"});
    InstallationRights rights(data_.properties, page_.runner, page_.logger, page_.exit, "Tarvenix",
                              {});
    std::vector<std::string> reports;
    EXPECT_TRUE(rights.Check(bundle + suffix, [&reports](const std::string&, const std::string& t) {
      reports.push_back(t);
    }));
    EXPECT_TRUE(reports.empty());
    // The template file survives, and with it just the directories leading to it.
    EXPECT_THAT(TreeOf(bundle),
                ElementsAre("Contents", "Contents/Resources", "Contents/Resources/db",
                            "Contents/Resources/db/extra_templates",
                            "Contents/Resources/db/extra_templates/mine.xml"));
  }
}

TEST_F(OtherSystemsTest, MacGraphicalNextNamesABundle) {
  TargetPathPage page(page_.context, nullptr, [](const std::string&) { return true; });
  test::ScriptedDialogs dialogs({Answer::kOk});
  std::vector<std::string> shown;
  const std::string typed = tmp_.Path("Applications/Tarvenix");
  ASSERT_TRUE(
      page.Validate(typed, dialogs, [&shown](const std::string& p) { shown.push_back(p); }));
  // The first call comes from appending ".app", the second from making the path absolute; they
  // agree because the typed path was absolute already.
  EXPECT_THAT(shown, ElementsAre(typed + ".app", typed + ".app"));
  EXPECT_EQ(InstallPath(), typed + ".app");
  // Validate leaves INSTALL_PATH at the bundle; the resource directory is added here, from the
  // text last shown, as when the wizard leaves the page.
  page.Save(shown.back());
  EXPECT_EQ(InstallPath(), typed + ".app/Contents/Resources");
}

TEST_F(OtherSystemsTest, MacConsoleOffersTheBundleAndInstallsIntoItsResources) {
  data_.variables.Set("DEFAULT_INSTALL_PATH", tmp_.Path("Applications/Brevalon/Halvoria/Tarvenix"));
  // An empty answer takes the offer, which has lost "Halvoria/" and gained ".app". A path inside a
  // bundle gets no second ".app", and one already ending in the resource directory stays as it is.
  const struct {
    std::string answer;
    std::string installed;
  } cases[] = {
      {"", tmp_.Path("Applications/Brevalon/Tarvenix.app/Contents/Resources")},
      {tmp_.Path("Other"), tmp_.Path("Other.app/Contents/Resources")},
      {tmp_.Path("Other.app/sub"), tmp_.Path("Other.app/sub/Contents/Resources")},
      {tmp_.Path("B.app/Contents/Resources"), tmp_.Path("B.app/Contents/Resources")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // A run leaves INSTALL_PATH set, and that would take precedence over DEFAULT_INSTALL_PATH in
    // the next case's offer.
    data_.variables.Unset("INSTALL_PATH");
    ScriptedConsole console({c.answer});
    ASSERT_TRUE(ConsolePage().Run(data_, console)) << console.output();
    EXPECT_EQ(console.prompts().front(),
              "Select target path [" + tmp_.Path("Applications/Brevalon/Tarvenix.app") + "] ");
    EXPECT_EQ(InstallPath(), c.installed);
  }
}

TEST_F(OtherSystemsTest, MacPropertiesInstallIntoTheBundlesResources) {
  ASSERT_TRUE(ConsolePage().RunWithProperties(data_, {{"INSTALL_PATH", tmp_.Path("P.app")}}));
  EXPECT_EQ(InstallPath(), tmp_.Path("P.app/Contents/Resources"));
}

// On Windows the console offers the home directory's Tarvenix for a default
// inside the home directory, and for anyone who is no administrator.
TEST_F(OtherSystemsTest, WindowsConsoleDefault) {
  data_.properties.Set("os.name", "Windows 10");
  data_.properties.Set("file.separator", "\\");
  const std::string program_files = tmp_.Path("Program Files");
  std::filesystem::create_directories(program_files);
  const std::string in_home = home_ + "\\Tarvenix";
  const struct {
    std::string default_path;
    bool administrator;
    std::string offered;
  } cases[] = {
      {"C:\\Program Files\\Brevalon\\Halvoria\\Tarvenix", true,
       "C:\\Program Files\\Brevalon\\Halvoria\\Tarvenix"},
      {"C:\\Program Files\\Brevalon\\Halvoria\\Tarvenix", false, in_home},
      {home_ + "\\Brevalon\\Halvoria\\Tarvenix", true, in_home},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered + (c.administrator ? " admin" : " user"));
    data_.variables.Set("DEFAULT_INSTALL_PATH", c.default_path);
    env_.clear();
    // What makes a case an administrator's is this variable, naming a directory that exists and
    // can be written by the test; without it the user counts as an ordinary one.
    if (c.administrator) env_["ProgramFiles"] = program_files;
    OptionsTemplate tmpl;
    ASSERT_TRUE(ConsolePage().GenerateOptions(data_, &tmpl));
    EXPECT_EQ(tmpl["INSTALL_PATH"].value, c.offered);
    // No answers are scripted, so the run is expected to fail; its first prompt is enough to
    // compare with the value written to the options template.
    ScriptedConsole console;
    EXPECT_FALSE(ConsolePage().Run(data_, console));
    EXPECT_EQ(console.prompts().front(), "Select target path [" + c.offered + "] ");
  }
}

}  // namespace
}  // namespace tarvenix

/*
 * Drives the installation-path page with scripted console answers and with properties maps,
 * against real directories below a temporary one. The fixture's members surround each page built
 * by Page(): unwritable_ decides which directories count as unwritable, err_lines_ collects the
 * reports of the properties mode, and data_ receives INSTALL_PATH. A scripted console ends its
 * input once its answers are used up, which makes Run return false. A false result can therefore
 * mean a refusal or just a lack of answers, and the output, the variable and the files left on
 * disk tell the two apart.
 */
#include "panels/qx_target_console_panel.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "framework/base/start_directory.h"
#include "framework/base/target_path.h"
#include "framework/console/scripted_console.h"
#include "panels/target_page_test_support.h"
#include "panels/target_path_checks.h"

namespace tarvenix {
namespace {

using test::MakeTree;
using test::Present;
using test::TreeOf;

// Loads the installer's English texts and a Linux user whose home is in a
// temporary directory.
class TargetPageTest : public ::testing::Test {
 protected:
  TargetPageTest() : page_(&data_) {
    std::string err;
    EXPECT_TRUE(ParseMessageTable(test::ReadFile(test::SourcePath("resources/langpacks/eng.xml")),
                                  "eng.xml", &data_.messages, &err))
        << err;
    data_.properties =
        SystemProperties({{"os.name", "Linux"}, {"user.home", home_}, {"file.separator", "/"}});
    // Has to be set before Page() is called, since the page's constructor reads it.
    data_.variables.Set("APP_NAME", "Tarvenix");
    data_.variables.Set("DEFAULT_INSTALL_PATH", home_ + "/Brevalon/Halvoria/Tarvenix");
    std::filesystem::create_directories(home_);
  }

  std::string Text(const char* id) const { return data_.messages.Get(id); }
  std::string Prompt(const std::string& offered) const {
    return "Select target path [" + offered + "] ";
  }
  // A page whose open-files tool is `tools` (none by default: nothing runs)
  // and for which the directories in `unwritable_` cannot be written.
  QXTargetConsolePanel Page(std::vector<std::string> tools = {}) {
    // The callbacks hold the fixture, so a later change to unwritable_ also reaches a page already
    // built, and err_lines_ gathers lines from several pages until a test clears it.
    return QXTargetConsolePanel(
        page_.context, [this](const std::string& line) { err_lines_.push_back(line); },
        [this](const std::string& dir) { return !unwritable_.contains(dir); }, std::move(tools));
  }

  // The order of these members matters, as they are initialised in the order of declaration: home_
  // is made from tmp_, and page_ is given the address of data_.
  test::TempDir tmp_;
  const std::string home_ = tmp_.Path("home");
  InstallData data_;
  test::PageContext page_;
  std::set<std::string> unwritable_;
  std::vector<std::string> err_lines_;
};

TEST_F(TargetPageTest, ChecksRunInOrderAndEachFailureAsksAgain) {
  const std::string incompatible = tmp_.Path("incompatible");
  // Unwritable as well as non-empty: the incompatibility is told first.
  MakeTree(incompatible, {".installationinformation"});
  unwritable_.insert(incompatible);
  const std::string locked = tmp_.Path("locked");
  MakeTree(locked, {"x"});
  // Only the parent is marked, while the answer below names a missing child of it. The "not
  // writable" text can thus appear only if the test falls back to the parent that exists.
  unwritable_.insert(locked);
  const std::string file = tmp_.Path("file.txt");
  test::WriteFile(file, "");
  const std::string full = tmp_.Path("full");
  MakeTree(full, {"photos/a.jpg"});

  // The first three answers each fail a check. Then `full` brings up the overwrite question,
  // "maybe" repeats it, the empty answer declines it, and the second `full` with "y" gets past the
  // question but is refused by the rights check. The page then asks once more and finds the input
  // ended.
  ScriptedConsole console({incompatible, locked + "/new", file, full, "maybe", "", full, "y"});
  EXPECT_FALSE(Page().Run(data_, console));

  const std::string offered = home_ + "/Tarvenix";
  const std::string question = Text("TargetPanel.warn") + " [N]";
  // A prompt shares its line with the answer given to it. The bare question is the empty answer,
  // and the bare prompt at the end is where the input ran out.
  EXPECT_THAT(console.OutputLines(),
              ::testing::ElementsAre(
                  Prompt(offered) + incompatible, Text("TargetPanel.incompatibleInstallation"),
                  Prompt(offered) + locked + "/new", Text("UserPathPanel.notwritable"),
                  Prompt(offered) + file, Text("PathInputPanel.isfile"), Prompt(offered) + full,
                  question + "maybe", question, Prompt(offered) + full, question + "y",
                  kForeignDirectoryText, Prompt(offered)));
  EXPECT_FALSE(data_.variables.Contains("INSTALL_PATH"));
  // The user's "y" alone must not delete anything from a directory that holds foreign files.
  EXPECT_EQ(TreeOf(full), (std::set<std::string>{"photos", "photos/a.jpg"}));
  EXPECT_FALSE(page_.exit.status());
}

TEST_F(TargetPageTest, OffersAPathOutsideTheHomeAsItIs) {
  // A path below the home is offered shortened to one directory right below it, and a path outside
  // keeps its full length with variables replaced. With neither variable set, the normalised empty
  // path is offered.
  struct Case {
    std::optional<std::string> install_path;
    std::optional<std::string> default_path;
    std::string offered;
  } cases[] = {
      {std::nullopt, home_ + "/Brevalon/Halvoria/Tarvenix", home_ + "/Tarvenix"},
      {home_ + "/Work/Tarvenix", std::nullopt, home_ + "/Tarvenix"},
      {"/opt/$APP_NAME", std::nullopt, "/opt/Tarvenix"},
      {std::nullopt, "/usr/local/Brevalon/Halvoria/Tarvenix",
       "/usr/local/Brevalon/Halvoria/Tarvenix"},
      {std::nullopt, std::nullopt, NormalizeInstallDir("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    // Both are cleared in each round, or a case that leaves one unset would see the value of the
    // case before.
    data_.variables.Unset("INSTALL_PATH");
    data_.variables.Unset("DEFAULT_INSTALL_PATH");
    if (c.install_path) data_.variables.Set("INSTALL_PATH", *c.install_path);
    if (c.default_path) data_.variables.Set("DEFAULT_INSTALL_PATH", *c.default_path);
    // With no answers the input ends at the first prompt, which is all that is needed to see the
    // offered path.
    ScriptedConsole console;
    EXPECT_FALSE(Page().Run(data_, console));  // the input has ended
    EXPECT_THAT(console.prompts(), ::testing::ElementsAre(Prompt(c.offered)));
  }
}

TEST_F(TargetPageTest, TheAnswerBecomesAnAbsolutePath) {
  // Relative answers are expected below this directory.
  const std::string cwd = NormalizeInstallDir("");
  // The cases cover an empty answer taking the offered path, blanks and a trailing slash being
  // dropped, "~" becoming the home, and both spellings of a variable, $NAME and ${NAME}. An
  // unknown variable stays in the path as typed.
  struct Case {
    std::string answer;
    std::string install_path;
  } cases[] = {
      {"", home_ + "/Tarvenix"},
      {"  ~/x/ ", home_ + "/x"},
      {tmp_.Path("${APP_NAME}-new"), tmp_.Path("Tarvenix-new")},
      {"not-there/$APP_NAME", cwd + "/not-there/Tarvenix"},
      {"$UNKNOWN/x", cwd + "/$UNKNOWN/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    data_.variables.Unset("INSTALL_PATH");
    // The "y" is there for an overwrite question, should the directory exist and have entries;
    // otherwise it stays unread.
    ScriptedConsole console({c.answer, "y"});
    ASSERT_TRUE(Page().Run(data_, console)) << console.output();
    EXPECT_EQ(data_.variables.Get("INSTALL_PATH"), c.install_path);
  }
}

TEST_F(TargetPageTest, AcceptedOverwriteRemovesTheEarlierInstallation) {
  const std::string dir = tmp_.Path("Tarvenix");
  test::MakeEarlierInstallation(
      dir, {"plugins/filemanager.jar", "bin/tarvenix", "db/extra_templates/t.ioc"});
  ScriptedConsole console({dir, "Y"});
  ASSERT_TRUE(Page().Run(data_, console)) << console.output();
  EXPECT_EQ(data_.variables.Get("INSTALL_PATH"), dir);
  // The program files are gone, but the file below db/extra_templates is kept along with the
  // directories that lead to it.
  EXPECT_EQ(TreeOf(dir),
            (std::set<std::string>{"db", "db/extra_templates", "db/extra_templates/t.ioc"}));
  // Nothing left over shows that the overwrite question was asked and took the "Y".
  EXPECT_EQ(console.remaining(), 0u);
}

TEST_F(TargetPageTest, RunningProductAsksAgainAndDeletesNothing) {
  const std::string dir = tmp_.Path("Tarvenix");
  test::MakeEarlierInstallation(dir, {"plugins/filemanager.jar", "bin/tarvenix"});
  const std::string tool = tmp_.Path("lsof");
  test::WriteFile(tool, "");
  // The tool file is empty because the test's runner supplies this result. A tool that started and
  // ended with exit code 0 is taken to mean that the product is running.
  page_.runner.result = {.started = true, .exit_code = 0};
  ScriptedConsole console({dir, "y"});
  EXPECT_FALSE(Page({tool}).Run(data_, console));
  EXPECT_THAT(console.OutputLines(), ::testing::Contains(kProductRunningText));
  // The last prompt asks for a path again, so the refusal did not end the page; the lack of a
  // third answer did.
  EXPECT_EQ(console.prompts().back(), Prompt(home_ + "/Tarvenix"));
  EXPECT_TRUE(Present(dir + "/bin/tarvenix"));
}

TEST_F(TargetPageTest, FailedProbeCopyEndsThePageWithStatusOne) {
  const std::string dir = tmp_.Path("Tarvenix");
  // The directory plugins/filemanager.jar1, with an entry in it, is what makes the probe copy fail
  // here. Compare the accepted overwrite above, which has no such directory.
  test::MakeEarlierInstallation(
      dir, {"plugins/filemanager.jar", "plugins/filemanager.jar1/x", "bin/tarvenix"});
  ScriptedConsole console({dir, "y", "/never/asked"});
  EXPECT_FALSE(Page().Run(data_, console));
  EXPECT_EQ(console.OutputLines().back(), kInsufficientRightsText);
  // The third answer is still unread, which proves that the page ended instead of asking for
  // another path.
  EXPECT_EQ(console.remaining(), 1u);
  EXPECT_EQ(page_.exit.status(), kExitFailed);
  EXPECT_TRUE(Present(dir + "/bin/tarvenix"));
}

TEST_F(TargetPageTest, PropertiesMode) {
  const std::string incompatible = tmp_.Path("incompatible");
  MakeTree(incompatible, {".installationinformation"});
  const std::string foreign = tmp_.Path("foreign");
  MakeTree(foreign, {"a"});
  const std::string earlier = tmp_.Path("Tarvenix");
  test::MakeEarlierInstallation(earlier, {"plugins/filemanager.jar", "bin/tarvenix"});
  // A refused case expects its one error line and no INSTALL_PATH; an accepted one expects no line
  // and the absolute path.
  struct Case {
    std::map<std::string, std::string> properties;
    bool ok;
    std::vector<std::string> err_lines;
    std::optional<std::string> install_path;
  } cases[] = {
      {{}, false, {"Missing mandatory target path!"}, std::nullopt},
      {{{"INSTALL_PATH", " \t "}}, false, {"Missing mandatory target path!"}, std::nullopt},
      {{{"INSTALL_PATH", incompatible}},
       false,
       {Text("TargetPanel.incompatibleInstallation")},
       std::nullopt},
      {{{"INSTALL_PATH", foreign}}, false, {kForeignDirectoryText}, std::nullopt},
      // The substituted path is the one checked and emptied.
      {{{"INSTALL_PATH", tmp_.Path("$APP_NAME")}}, true, {}, earlier},
      // Made absolute from where the user started the installer.
      {{{"INSTALL_PATH", "relative/dir"}}, true, {}, tmp_.Path("start/relative/dir")},
  };
  // Relative values are resolved against this directory, so "relative/dir" becomes
  // "start/relative/dir" below the temporary one.
  test::ScopedEnv start(kStartDirectoryEnv, tmp_.Path("start"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties.empty() ? "(none)" : c.properties.begin()->second);
    // Lines and variable would otherwise carry over from the previous case and hide a missing
    // report or a wrongly set path.
    err_lines_.clear();
    data_.variables.Unset("INSTALL_PATH");
    EXPECT_EQ(Page().RunWithProperties(data_, c.properties), c.ok);
    EXPECT_EQ(err_lines_, c.err_lines);
    EXPECT_EQ(data_.variables.Get("INSTALL_PATH"), c.install_path);
  }
  // Here the whole directory of the earlier installation disappears, as it held nothing to keep,
  // while the refused foreign directory still has its file.
  EXPECT_FALSE(Present(earlier));
  EXPECT_TRUE(Present(foreign + "/a"));
}

// A path through a directory that does not exist yet and back out of it
// names the directory it resolves to, in the console and from a properties
// file alike: that directory is checked (and refused when it holds the user's
// files), and it is what INSTALL_PATH records when accepted.
TEST_F(TargetPageTest, DotDotIsResolvedBeforeTheCheck) {
  const std::string mine = tmp_.Path("mine");
  MakeTree(mine, {"notes.txt", "photos/a.jpg"});
  // The first four cases all resolve to `mine`: in "photos/new/../.." the first step back leads to
  // photos and the second to `mine`. The last one resolves to a child that does not exist yet and
  // is accepted.
  struct Case {
    std::string given;
    bool ok;
    std::optional<std::string> install_path;
  } cases[] = {
      {mine + "/missing/..", false, std::nullopt},
      {mine + "/missing/../", false, std::nullopt},
      {mine + "/./missing/../.", false, std::nullopt},
      {mine + "/photos/new/../..", false, std::nullopt},
      {mine + "/missing/../Tarvenix", true, mine + "/Tarvenix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    {
      SCOPED_TRACE("properties");
      err_lines_.clear();
      data_.variables.Unset("INSTALL_PATH");
      EXPECT_EQ(Page().RunWithProperties(data_, {{"INSTALL_PATH", c.given}}), c.ok);
      // The refusal must come from the rights check on the resolved directory, not from an earlier
      // test of the path as it was given.
      EXPECT_EQ(err_lines_, c.ok ? std::vector<std::string>{}
                                 : std::vector<std::string>{kForeignDirectoryText});
      EXPECT_EQ(data_.variables.Get("INSTALL_PATH"), c.install_path);
    }
    {
      SCOPED_TRACE("console");
      data_.variables.Unset("INSTALL_PATH");
      // The overwrite question comes when the resolved directory has entries.
      ScriptedConsole console({c.given, "y"});
      EXPECT_EQ(Page().Run(data_, console), c.ok) << console.output();
      EXPECT_EQ(data_.variables.Get("INSTALL_PATH"), c.install_path);
      if (!c.ok) EXPECT_THAT(console.OutputLines(), ::testing::Contains(kForeignDirectoryText));
    }
    // Compared after each case, so that a wrong deletion shows up under the case that caused it.
    EXPECT_EQ(TreeOf(mine), (std::set<std::string>{"notes.txt", "photos", "photos/a.jpg"}));
  }
}

TEST_F(TargetPageTest, OptionsTemplateAndInstallationRecord) {
  // The entry made beforehand shows that GenerateOptions adds its key without dropping those
  // already there.
  OptionsTemplate tmpl{{"OTHER", {"x", "other"}}};
  EXPECT_TRUE(Page().GenerateOptions(data_, &tmpl));
  ASSERT_EQ(tmpl.size(), 2u);
  EXPECT_EQ(tmpl["OTHER"], (OptionKey{"x", "other"}));
  // The key's value is what the interactive page offers.
  EXPECT_EQ(tmpl["INSTALL_PATH"].value, TargetPathChecks(data_, {}).ConsoleDefault());
  EXPECT_NE(tmpl["INSTALL_PATH"].value, "");
  EXPECT_NE(tmpl["INSTALL_PATH"].description, "");

  pugi::xml_document doc;
  pugi::xml_node panel = doc.append_child("com.bv.lumivane.install.QXTargetPanel");
  // Two old children are put in to show that the record replaces every earlier one and leaves a
  // single child with the current value.
  panel.append_child("installpath").text().set("/old");
  panel.append_child("installpath").text().set("/older");
  // The "&" has to come back unchanged when the child's text is read.
  data_.variables.Set("INSTALL_PATH", "/opt/Tarvenix & co");
  Page().CreateInstallationRecord(data_, panel);
  std::vector<std::string> paths;
  for (pugi::xml_node child : panel.children()) {
    paths.push_back(std::string(child.name()) + "=" + child.text().as_string());
  }
  EXPECT_THAT(paths, ::testing::ElementsAre("installpath=/opt/Tarvenix & co"));
}

}  // namespace
}  // namespace tarvenix

/*
 * Runs the unattended installation-path page against directories laid out in a temporary folder,
 * with a scripted tool result deciding whether the product counts as running. The fixture holds
 * the install data, page context, XML document and captured error lines; a test prepares
 * directories, builds a page and hands it an answer element or a map of overrides. What happened
 * is then read from the returned error, the error lines, the INSTALL_PATH variable and the files
 * left on disk.
 */
#include "panels/qx_target_panel_automation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "panels/target_page_test_support.h"

namespace tarvenix {
namespace {

using test::MakeTree;
using test::Present;

// Member order matters: `tool_` takes its path from `tmp_`, and `page_` is given the address of
// `data_`, so both must stay below what they use.
class TargetPanelAutomationTest : public ::testing::Test {
 protected:
  TargetPanelAutomationTest() : page_(&data_) {
    data_.messages.Set("TargetPanel.incompatibleInstallation", "Incompatible installation");
    // Must be set before Page() is called, since the page's constructor reads APP_NAME for its
    // rights check. It also resolves `$APP_NAME` in the answers.
    data_.variables.Set("APP_NAME", "Tarvenix");
    test::WriteFile(tool_, "");
  }

  // Builds a new page over the shared `page_` and `data_`, so variables, error lines and a
  // requested exit status carry over between calls unless a test resets them.
  QXTargetPanelAutomation Page() {
    return QXTargetPanelAutomation(
        page_.context, [this](const std::string& line) { err_lines_.push_back(line); }, {tool_});
  }
  // Appends one more panel to `doc_`, which owns the node behind the returned handle. With nullopt
  // the `installpath` child is left out, a different input from a blank one.
  pugi::xml_node Element(const std::optional<std::string>& installpath) {
    pugi::xml_node panel = doc_.append_child("com.bv.lumivane.install.QXTargetPanel");
    panel.append_attribute("id").set_value("target.panel");
    if (installpath) panel.append_child("installpath").text().set(installpath->c_str());
    return panel;
  }

  test::TempDir tmp_;
  const std::string tool_ = tmp_.Path("lsof");
  InstallData data_;
  test::PageContext page_;
  pugi::xml_document doc_;
  std::vector<std::string> err_lines_;
};

// An earlier installation is emptied and the replay goes on; a refusal is
// told on the error stream and stops the replay, nothing removed or written.
// The directory is the answer's path normalised, whatever it spells.
TEST_F(TargetPanelAutomationTest, ARefusalStopsTheReplay) {
  struct Case {
    const char* label;
    std::vector<std::string> entries;
    bool record;       // the product's installation record is there
    int lsof_exit;     // 0: the product runs there
    const char* tail;  // appended to the directory in the answer
    std::vector<std::string> err_lines;
  } cases[] = {
      {"earlier installation", {"plugins/filemanager.jar", "bin/tarvenix"}, true, 1, "", {}},
      {"earlier installation through dots",
       {"plugins/filemanager.jar", "bin/tarvenix"},
       true,
       1,
       "/./missing/..",
       {}},
      {"product running",
       {"plugins/filemanager.jar", "bin/tarvenix"},
       true,
       0,
       "",
       {kProductRunningText}},
      {"foreign content", {"bin/tarvenix"}, false, 1, "", {kForeignDirectoryText}},
      {"foreign content through dots",
       {"bin/tarvenix"},
       false,
       1,
       "/missing/..",
       {kForeignDirectoryText}},
      {"marker without a record",
       {"plugins/filemanager.jar", "bin/tarvenix"},
       false,
       1,
       "",
       {kForeignDirectoryText}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    err_lines_.clear();
    const std::string dir = tmp_.Path(std::string("Tarvenix ") + c.label);
    // The record alone separates the first case from "marker without a record": both have the same
    // entries, but the latter must be refused as foreign.
    if (c.record) {
      test::MakeEarlierInstallation(dir, c.entries);
    } else {
      MakeTree(dir, c.entries);
    }
    page_.runner.result = {.started = true, .exit_code = c.lsof_exit};
    std::string err;
    // The element names the directory through a variable.
    const bool accepted = c.err_lines.empty();
    // With the tail "/./missing/.." the variable becomes "Tarvenix", "." drops out and
    // "missing/.." cancels, leaving `dir`, although no "missing" exists there.
    EXPECT_EQ(Page().RunAutomated(
                  data_, Element(tmp_.Path(std::string("$APP_NAME ") + c.label) + c.tail), &err),
              accepted);
    EXPECT_EQ(err, accepted ? "" : "Installation path " + dir + " refused");
    // Holds for refusals too, because ApplyAnswer sets the variable before the rights check runs.
    EXPECT_EQ(data_.variables.Get("INSTALL_PATH"), dir);
    EXPECT_EQ(err_lines_, c.err_lines);
    EXPECT_EQ(Present(dir + "/bin/tarvenix"), !accepted);
    EXPECT_FALSE(page_.exit.status());
  }
}

TEST_F(TargetPanelAutomationTest, StopsTheReplay) {
  const std::string incompatible = tmp_.Path("incompatible");
  MakeTree(incompatible, {".installationinformation", "bin/tarvenix"});
  const std::string no_rights = tmp_.Path("no rights");
  test::MakeEarlierInstallation(
      no_rights, {"plugins/filemanager.jar", "plugins/filemanager.jar1/x", "bin/tarvenix"});
  // The probe copy case must stay last: it requests an exit status on the shared `page_.exit`, and
  // the cases before it expect none.
  struct Case {
    const char* label;
    std::optional<std::string> installpath;
    std::string err;
    std::vector<std::string> err_lines;
    std::optional<int> exit;
  } cases[] = {
      {"incompatible installation", incompatible, "Incompatible installation", {}, std::nullopt},
      {"no installpath",
       std::nullopt,
       "The answer file gives no <installpath> for panel target.panel",
       {},
       std::nullopt},
      {"blank installpath",
       " ",
       "The answer file gives no <installpath> for panel target.panel",
       {},
       std::nullopt},
      {"probe copy impossible", no_rights, "", {kInsufficientRightsText}, kExitFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    err_lines_.clear();
    std::string err;
    EXPECT_FALSE(Page().RunAutomated(data_, Element(c.installpath), &err));
    // Empty for the probe copy case, since RunAutomated words a refusal only when no exit status
    // has been requested.
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(err_lines_, c.err_lines);
    EXPECT_EQ(page_.exit.status(), c.exit);
  }
  EXPECT_TRUE(Present(incompatible + "/bin/tarvenix"));
  EXPECT_TRUE(Present(no_rights + "/bin/tarvenix"));
}

TEST_F(TargetPanelAutomationTest, OverridesSkipTheRightsCheck) {
  const std::string incompatible = tmp_.Path("incompatible");
  MakeTree(incompatible, {".installationinformation"});
  const std::string foreign = tmp_.Path("foreign");
  MakeTree(foreign, {"a"});

  // A known earlier value shows that a rejected override leaves the variable as it was, rather
  // than clearing it.
  data_.variables.Set("INSTALL_PATH", "/before");
  Page().ProcessOptions(data_, {{"INSTALL_PATH", incompatible}});
  EXPECT_EQ(data_.variables.Get("INSTALL_PATH"), "/before");
  EXPECT_THAT(err_lines_, ::testing::ElementsAre("Incompatible installation"));

  Page().ProcessOptions(data_, {{"INSTALL_PATH", tmp_.Path("foreign")}});
  EXPECT_EQ(data_.variables.Get("INSTALL_PATH"), foreign);
  // No command was run, so the open-files tool was not consulted; a replay would have refused this
  // directory as foreign content.
  EXPECT_TRUE(page_.runner.commands.empty());
  EXPECT_TRUE(Present(foreign + "/a"));
}

}  // namespace
}  // namespace tarvenix

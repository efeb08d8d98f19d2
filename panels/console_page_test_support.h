#ifndef PANELS_CONSOLE_PAGE_TEST_SUPPORT_H_
#define PANELS_CONSOLE_PAGE_TEST_SUPPORT_H_

// Shared by the tests of the console and unattended page forms: an installer
// run over a small archive, with the real message tables, a home directory of
// its own for the preferences store, and the run's services.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "archive/message_table.h"
#include "common/test_support.h"
#include "framework/base/exit_request.h"
#include "framework/base/logger.h"
#include "framework/files/java_preferences.h"
#include "framework/install/installer_context.h"
#include "framework/unpack/installer_fixture_test_support.h"
#include "panels/licence_record.h"

namespace tarvenix::test {

struct PageFixture {
  TempDir dir;
  std::unique_ptr<FixtureSession> session;
  Logger logger;
  std::vector<std::string> log;
  ExitRequest exit;
  InstallerContext context;

  // `entries` are added to the archive ("resources/InfoPanel.info", ...).
  explicit PageFixture(std::vector<std::pair<std::string, std::string>> entries = {}) {
    FixtureInstaller installer;
    installer.langpack = ReadFile(SourcePath("resources/langpacks/eng.xml"));
    installer.entries = std::move(entries);
    std::string err;
    EXPECT_TRUE(WriteFixtureInstaller(installer, dir.Path("installer.jar"), &err)) << err;
    session = FixtureSession::Open(dir.Path("installer.jar"), dir.Path("inst"), &err);
    EXPECT_TRUE(session) << err;
    InstallData& d = data();
    MessageTable custom;
    EXPECT_TRUE(ParseMessageTable(ReadFile(SourcePath("resources/CustomLangPack.xml_eng")),
                                  "CustomLangPack.xml_eng", &custom, &err))
        << err;
    d.messages.Overlay(custom);
    d.mode = InstallerMode::kConsole;
    d.properties.Set("user.home", dir.Path("home"));
    d.properties.Set("user.name", "tester");
    d.properties.Set("sun.arch.data.model", "64");
    d.variables.Set("APP_VER", "6.18.1");
    d.variables.Set("AnalyticsCheckboxEnabled", "true");
    logger.AddSink(LogLevel::kFinest,
                   [this](LogLevel, const std::string& line) { log.push_back(line); });
    context.data = &d;
    context.logger = &logger;
    context.exit = &exit;
  }

  InstallData& data() { return session->data(); }
  JavaUserPreferences preferences() {
    return JavaUserPreferences::FromProperties(data().properties);
  }
  // The value of `key` in the installer's preferences node.
  std::optional<std::string> Preference(const std::string& key) {
    std::string err;
    std::optional<std::string> value = preferences().Get(kAnalyticsPreferencesNode, key, &err);
    EXPECT_EQ(err, "");
    return value;
  }
};

inline PanelRecord Panel(const std::string& id, const std::string& short_class) {
  PanelRecord panel;
  panel.panel_id = id;
  panel.class_name = "com.bv.lumivane.install." + short_class;
  return panel;
}

}  // namespace tarvenix::test

#endif  // PANELS_CONSOLE_PAGE_TEST_SUPPORT_H_

/*
 * Exercises start-up against real archive files written to a temporary directory, with the host's
 * answers replaced by fixed ones. Load does the common work: it writes the archive, opens it,
 * prepares InstallData and runs LoadInstallData followed by LoadMessages. Each test changes the
 * archive description or the properties and then checks the variables, the messages, the log or
 * the error text. The pack catalogue is read separately, through ReadPendingPackCatalogue, because
 * start-up leaves it pending. The optional records are tested by calling their loaders directly on
 * an opened archive.
 */
#include "framework/install/installer_startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "framework/install/startup_archive_test_support.h"
#include "framework/unpack/pack_catalogue.h"

namespace tarvenix {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Everything one start-up used and produced. It is kept on the heap and not moved, because the log
// sink holds a pointer to it and data.resources points into the archive. The archive is declared
// first and so destroyed last, after the data that points into it.
struct Loaded {
  std::unique_ptr<InstallerArchive> archive;
  InstallData data;
  std::vector<std::string> log;
  Logger logger;
  bool ok = false;
  std::string err;
};

// Returns a result in every case: when the archive cannot be opened or a record fails, ok stays
// false and err has the reason, so a test can expect failure as well as success.
std::unique_ptr<Loaded> Load(const test::StartupArchive& a, const std::string& path,
                             std::map<std::string, std::string> props, bool system_base_writable) {
  test::WriteStartupArchive(a, path);
  auto l = std::make_unique<Loaded>();
  // The sink takes the finest level so that fine messages, such as the one about a missing
  // override table, reach the log a test looks at.
  l->logger.AddSink(LogLevel::kFinest,
                    [p = l.get()](LogLevel, const std::string& line) { p->log.push_back(line); });
  l->archive = InstallerArchive::Open(path, &l->err);
  if (!l->archive) return l;
  // These three must be in place before LoadInstallData, which reads them for the home directory,
  // CLASS_PATH and JAVA_HOME.
  l->data.properties = SystemProperties(std::move(props));
  l->data.archive_path = path;
  l->data.java_home = "/opt/jre";
  l->data.resources = &l->archive->resources();
  StartupEnvironment env;
  env.system_base = "/usr/local/";
  env.writable = [system_base_writable](const std::string& dir) {
    EXPECT_EQ(dir, "/usr/local/");
    return system_base_writable;
  };
  env.host_name = [] { return std::string("buildhost"); };
  // Checks that the name from host_name is the one handed on to the address lookup.
  env.ip_address = [](const std::string& host) {
    EXPECT_EQ(host, "buildhost");
    return std::string("192.0.2.7");
  };
  // Messages are loaded only after the records succeeded, so err keeps the first failure and is
  // not written over by a later one.
  l->ok = LoadInstallData(l->archive->resources(), env, l->logger, &l->data, &l->err) &&
          LoadMessages(l->archive->resources(), "eng", l->logger, &l->data.messages, &l->err);
  return l;
}

// user.home has no trailing slash, as LoadInstallData adds one itself when it falls back to this
// directory.
std::map<std::string, std::string> LinuxProps() {
  return {{"os.name", "Linux"},
          {"user.home", "/home/u"},
          {"user.name", "u"},
          {"file.separator", "/"},
          {"java.version", "17.0.8"}};
}

TEST(InstallerStartupTest, VariablesPacksAndPanels) {
  test::TempDir dir;
  auto l = Load(test::ProductLikeArchive(), dir.Path("i.jar"), LinuxProps(), true);
  ASSERT_TRUE(l->ok) << l->err;
  const Variables& v = l->data.variables;
  std::map<std::string, std::string> expected = {
      {"APP_NAME", "Tarvenix"},
      {"APP_URL", "https://example.invalid/tarvenix"},
      {"APP_VER", "6.18.1"},
      {"DEFAULT_INSTALL_PATH", "/usr/local/Brevalon/Halvoria/Tarvenix"},
      {"APPLICATIONS_DEFAULT_ROOT", "/usr/local"},
      {"JAVA_HOME", "/opt/jre"},
      {"CLASS_PATH", dir.Path("i.jar")},
      {"USER_HOME", "/home/u"},
      {"USER_NAME", "u"},
      {"IP_ADDRESS", "192.0.2.7"},
      {"HOST_NAME", "buildhost"},
      {"FILE_SEPARATOR", "/"},
      {"AnalyticsCheckboxEnabled", "true"},
      {"revision", "6.18.1-RC2"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(v.Get(name), value) << name;
  // Without the INSTALL_PATH property the variable must stay absent, not be set to the default
  // path.
  EXPECT_FALSE(v.Contains("INSTALL_PATH"));

  ASSERT_EQ(l->data.panels.size(), 2u);
  EXPECT_EQ(l->data.panels[1].panel_id, "install.panel");
  // Until this call both pack lists are empty, since start-up checked only that the catalogue
  // exists.
  ASSERT_TRUE(ReadPendingPackCatalogue(&l->data, &l->err)) << l->err;
  std::vector<std::string> available, selected;
  for (const auto& p : l->data.available_packs) available.push_back(*p.pack.name);
  for (const auto& p : l->data.selected_packs) selected.push_back(*p.name);
  EXPECT_THAT(available, ElementsAre("Core", "Docs"));
  // Two packs are available but one is selected, so the two lists have to be filled separately.
  EXPECT_THAT(selected, ElementsAre("Core"));

  // The override table lies over the base table.
  EXPECT_EQ(l->data.messages.Get("installer.madewith"), "Brevalon");
  EXPECT_EQ(l->data.messages.Get("ConsoleInstaller.yesNo"), "Enter Y for Yes, N for No:");
}

TEST(InstallerStartupTest, DefaultPathAndInstallPathProperty) {
  test::TempDir dir;
  std::map<std::string, std::string> props = LinuxProps();
  props["INSTALL_PATH"] = "/srv/given path";
  // The false makes /usr/local/ unwritable, so the base becomes /home/u/ and the root variable
  // /home/u. INSTALL_PATH is given as well, which must not disturb the default path.
  auto l = Load(test::ProductLikeArchive(), dir.Path("i.jar"), props, false);
  ASSERT_TRUE(l->ok) << l->err;
  EXPECT_EQ(l->data.variables.Get("DEFAULT_INSTALL_PATH"), "/home/u/Brevalon/Halvoria/Tarvenix");
  EXPECT_EQ(l->data.variables.Get("APPLICATIONS_DEFAULT_ROOT"), "/home/u");
  EXPECT_EQ(l->data.variables.Get("INSTALL_PATH"), "/srv/given path");
}

TEST(InstallerStartupTest, StoredVariablesComeLastAndWin) {
  test::TempDir dir;
  test::StartupArchive a = test::ProductLikeArchive();
  // Both names are also set earlier in start-up, one from the properties and one from "info", so
  // each shows that the stored entry overrides its own kind of source.
  a.vars.entries.push_back({"USER_NAME", "from vars"});
  a.vars.entries.push_back({"APP_VER", "9.9"});
  // With no URL in "info" the variable must not exist at all, which Contains can tell from an
  // empty value.
  a.info.app_url.reset();
  auto l = Load(a, dir.Path("i.jar"), LinuxProps(), true);
  ASSERT_TRUE(l->ok) << l->err;
  EXPECT_EQ(l->data.variables.Get("USER_NAME"), "from vars");
  EXPECT_EQ(l->data.variables.Get("APP_VER"), "9.9");
  // The default path was made before "vars" came in.
  EXPECT_EQ(l->data.variables.Get("DEFAULT_INSTALL_PATH"), "/usr/local/Brevalon/Halvoria/Tarvenix");
  EXPECT_FALSE(l->data.variables.Contains("APP_URL"));
}

TEST(InstallerStartupTest, AMissingOrBrokenRecordStopsStartUp) {
  struct Case {
    // A name as the loader asks for it, whereas replace is a full path inside the archive.
    std::string omit;     // a record left out ...
    std::string replace;  // ... or this entry's bytes replaced by garbage
    std::string message;
  };
  const Case cases[] = {
      {"info", "",
       "Failed to read resource: info (Cannot find named resource: 'info' AND "
       "'info_eng')"},
      {"panelsOrder", "", "Failed to read resource: panelsOrder"},
      {"packs.info", "", "Failed to read resource: packs.info"},
      {"vars", "", "Failed to read resource: vars"},
      {"", "resources/panelsOrder", "Failed to read resource: panelsOrder ("},
      {"langpacks/eng.xml", "", "Failed to read resource: langpacks/eng.xml"},
      {"", "resources/CustomLangPack.xml_eng", "Failed to read resource: CustomLangPack.xml ("},
  };
  // Each case gets a new directory and a new archive description, so no omission carries over to
  // the next one.
  for (const Case& c : cases) {
    test::TempDir dir;
    test::StartupArchive a = test::ProductLikeArchive();
    if (!c.omit.empty()) a.omit.insert(c.omit);
    if (!c.replace.empty()) {
      // The regular entry is left out before the garbage goes in under its path, so the archive
      // does not hold both. The prefix is cut because omit takes names without it:
      // "resources/panelsOrder" becomes "panelsOrder".
      a.omit.insert(c.replace.substr(std::string("resources/").size()));
      a.extra_entries.push_back({c.replace, "\xac\xed garbage"});
    }
    auto l = Load(a, dir.Path("i.jar"), LinuxProps(), true);
    EXPECT_FALSE(l->ok) << c.message;
    EXPECT_THAT(l->err, HasSubstr(c.message));
  }
}

// The first pages do not use the packs, so start-up leaves the catalogue
// unread: a broken one fails only where the packs are read, once per attempt,
// and a catalogue set directly is never replaced.
TEST(InstallerStartupTest, ThePackCatalogueIsReadWhenFirstNeeded) {
  test::TempDir dir;
  test::StartupArchive a = test::ProductLikeArchive();
  a.omit.insert("packs.info");
  a.extra_entries.push_back({"resources/packs.info", "\xac\xed garbage"});
  auto l = Load(a, dir.Path("i.jar"), LinuxProps(), true);
  // Start-up succeeds although the catalogue is garbage: it is present, and nothing has decoded it
  // yet.
  ASSERT_TRUE(l->ok) << l->err;
  EXPECT_TRUE(l->data.available_packs.empty());
  // The second round shows that a failed read leaves the catalogue pending; were the flag cleared,
  // the next call would report success with no packs.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string err;
    EXPECT_FALSE(ReadPendingPackCatalogue(&l->data, &err));
    EXPECT_THAT(err, HasSubstr("Failed to read resource: packs.info ("));
  }

  auto good = Load(test::ProductLikeArchive(), dir.Path("j.jar"), LinuxProps(), true);
  ASSERT_TRUE(good->ok) << good->err;
  ASSERT_TRUE(ReadPendingPackCatalogue(&good->data, &good->err)) << good->err;
  ASSERT_EQ(good->data.available_packs.size(), 2u);
  // Dropping one of the two packs makes a second read visible: the count would return to 2 if the
  // catalogue were decoded again, and must stay at 1.
  good->data.available_packs.pop_back();
  ASSERT_TRUE(ReadPendingPackCatalogue(&good->data, &good->err)) << good->err;
  EXPECT_EQ(good->data.available_packs.size(), 1u);
}

TEST(InstallerStartupTest, AMissingOverrideTableIsOnlyLogged) {
  test::TempDir dir;
  test::StartupArchive a = test::ProductLikeArchive();
  a.custom_langpack.reset();
  auto l = Load(a, dir.Path("i.jar"), LinuxProps(), true);
  ASSERT_TRUE(l->ok) << l->err;
  EXPECT_THAT(l->log, ::testing::Contains("FINE: No custom langpack for eng available"));
  // This is the base table's own text, which the override replaces when it is there.
  EXPECT_EQ(l->data.messages.Get("installer.madewith"), "Self-contained installer");
}

TEST(InstallerStartupTest, OptionalRecords) {
  test::TempDir dir;
  test::StartupArchive a = test::ProductLikeArchive();
  // Assigning, not inserting, makes these three the whole set of omitted records.
  a.omit = {"customData", "dynvariables", "langpacks.info"};
  test::WriteStartupArchive(a, dir.Path("i.jar"));
  std::string err;
  auto archive = InstallerArchive::Open(dir.Path("i.jar"), &err);
  ASSERT_TRUE(archive) << err;
  std::vector<CustomDataRecord> custom;
  std::vector<DynamicVariableRecord> dynamic;
  std::vector<std::string> languages;
  EXPECT_TRUE(LoadCustomData(archive->resources(), &custom, &err)) << err;
  EXPECT_TRUE(LoadDynamicVariables(archive->resources(), &dynamic, &err)) << err;
  EXPECT_TRUE(LoadLanguages(archive->resources(), &languages, &err)) << err;
  EXPECT_TRUE(custom.empty());
  EXPECT_TRUE(dynamic.empty());
  EXPECT_THAT(languages, ElementsAre("eng"));

  test::WriteStartupArchive(test::ProductLikeArchive(), dir.Path("j.jar"));
  // The vectors below are used again on purpose; the records loaded into them do not refer to the
  // first archive, which is released here.
  archive = InstallerArchive::Open(dir.Path("j.jar"), &err);
  ASSERT_TRUE(archive) << err;
  EXPECT_TRUE(LoadCustomData(archive->resources(), &custom, &err)) << err;
  EXPECT_TRUE(LoadDynamicVariables(archive->resources(), &dynamic, &err)) << err;
  EXPECT_EQ(custom.size(), 2u);
  EXPECT_EQ(dynamic.size(), 2u);
}

}  // namespace
}  // namespace tarvenix

/*
 * Describes an installer archive as plain records, fills in one realistic example and writes such
 * a description out as a ZIP file. A test typically takes ProductLikeArchive, changes the fields
 * it cares about and passes the result to WriteStartupArchive, which encodes each record and
 * stores it under "resources/". Leaving a record out goes through `omit`, and adding anything else
 * goes through `extra_entries`, so tests can build incomplete archives without a writer of their
 * own.
 */
#ifndef FRAMEWORK_INSTALL_STARTUP_ARCHIVE_TEST_SUPPORT_H_
#define FRAMEWORK_INSTALL_STARTUP_ARCHIVE_TEST_SUPPORT_H_

// Installer archives with the records start-up reads, made on the spot for
// tests of start-up, the drivers and the engine.

#include <fcntl.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "archive/custom_data_record.h"
#include "archive/dynamic_variable_record.h"
#include "archive/info_record.h"
#include "archive/langpacks_record.h"
#include "archive/pack_info_record.h"
#include "archive/panel_record.h"
#include "archive/vars_record.h"
#include "archive/zip_writer.h"
#include "common/scoped_fd.h"
#include "common/test_support.h"

namespace tarvenix::test {

// An untouched record is still encoded and written with its defaults; only a name in `omit` keeps
// it out of the archive.
struct StartupArchive {
  InfoRecord info;
  std::vector<PanelRecord> panels;
  std::vector<PackInfoRecord> packs;
  VarsRecord vars;
  std::vector<DynamicVariableRecord> dynamic_variables;
  std::vector<CustomDataRecord> custom_data;
  std::vector<std::string> languages = {"eng"};
  std::string langpack;                        // "resources/langpacks/eng.xml"
  // Unset writes no entry, while an empty string writes an empty one.
  std::optional<std::string> custom_langpack;  // "resources/CustomLangPack.xml_eng"
  // Full entry names with their contents. They are written last, get no "resources/" in front and
  // are not filtered by `omit`.
  std::vector<std::pair<std::string, std::string>> extra_entries;
  // Resource names ("info", "vars", ...) left out of the archive.
  std::set<std::string> omit;
};

// A constraint on the system family alone ("windows", "unix", "mac").
inline OsModelRecord FamilyConstraint(const std::string& family) {
  OsModelRecord model;
  model.family = family;
  return model;
}

inline PanelRecord TestPanel(const std::string& id, const std::string& class_name) {
  PanelRecord panel;
  panel.panel_id = id;
  panel.class_name = class_name;
  return panel;
}

// The default `os` leaves the pack without any constraint.
inline PackInfoRecord TestPack(const std::string& name, bool preselected,
                               std::vector<OsModelRecord> os = {}) {
  PackInfoRecord info;
  info.pack.name = name;
  info.pack.preselected = preselected;
  info.pack.os_constraints = std::move(os);
  return info;
}

// An archive shaped like the product's: its information record, two pages,
// three packs, the two stored variables and their dynamic twins, the
// InstallChecker listener and the Windows-only registry listener, the
// framework's real message table and the product's override table.
inline StartupArchive ProductLikeArchive() {
  StartupArchive a;
  a.info.is_single_instance = true;
  a.info.app_name = "Tarvenix";
  a.info.app_url = "https://example.invalid/tarvenix";
  a.info.app_version = "6.18.1";
  // Stored with the variable unreplaced; whoever reads the record has to replace it.
  a.info.installation_sub_path = "Brevalon/Halvoria/$APP_NAME";
  a.info.write_installation_information = true;
  a.info.uninstaller_name = "uninstaller.jar";
  a.info.uninstaller_path = "$INSTALL_PATH/Uninstaller";
  a.panels = {TestPanel("readme", "com.bv.lumivane.install.QXHTMLHelloPanel"),
              TestPanel("install.panel", "com.bv.lumivane.install.QXInstallPanel")};
  // One pack that is selected, one that is not, and one that is selected but limited to a system
  // family, so selection and constraint can be told apart.
  a.packs = {TestPack("Core", true), TestPack("Docs", false),
             TestPack("WinOnly", true, {FamilyConstraint("windows")})};
  a.vars.entries = {{"AnalyticsCheckboxEnabled", "true"},
                    {"DesktopShortcutCheckboxEnabled", "true"},
                    {"revision", "6.18.1-RC2"}};
  // Only these two stored variables get a dynamic twin; "revision" stays a plain one.
  for (const char* name : {"AnalyticsCheckboxEnabled", "DesktopShortcutCheckboxEnabled"}) {
    DynamicVariableRecord d;
    d.autounset = d.checkonce = d.ignorefailure = true;
    d.name = name;
    d.value = PlainValueRecord{"true"};
    a.dynamic_variables.push_back(d);
  }
  CustomDataRecord registry, checker;
  registry.listener_name = "com.izforge.izpack.event.RegistryInstallerListener";
  registry.os_constraints = std::vector<OsModelRecord>{FamilyConstraint("windows")};
  checker.listener_name = "com.bv.lumivane.install.InstallChecker";
  // Present but empty, which the record keeps apart from an unset list.
  checker.os_constraints = std::vector<OsModelRecord>{};
  a.custom_data = {registry, checker};
  // Both tables are read from the source tree, so tests see the current texts and not a copy that
  // could fall behind.
  a.langpack = ReadFile(SourcePath("resources/langpacks/eng.xml"));
  a.custom_langpack = ReadFile(SourcePath("resources/CustomLangPack.xml_eng"));
  return a;
}

// Writes `a` as a ZIP archive at `path`; fails the test on error.
inline void WriteStartupArchive(const StartupArchive& a, const std::string& path) {
  std::vector<std::pair<std::string, std::string>> entries;
  // `bytes` is one buffer for all records: an encoder fills it while the arguments of add() are
  // evaluated, and add() copies it before the next encoder runs.
  std::string err, bytes;
  auto add = [&](const std::string& name, bool ok) {
    // ASSERT_TRUE returns from the lambda alone: the failure is recorded and this entry skipped,
    // while the later ones are still tried.
    ASSERT_TRUE(ok) << name << ": " << err;
    // `omit` is compared without the directory: "vars" leaves out "resources/vars". The record has
    // been encoded by then, so even an omitted one must be encodable.
    if (a.omit.count(name) == 0) entries.emplace_back("resources/" + name, bytes);
  };
  add("info", EncodeInfo(a.info, &bytes, &err));
  add("panelsOrder", EncodePanels(a.panels, &bytes, &err));
  add("packs.info", EncodePackCatalogue(a.packs, &bytes, &err));
  add("vars", EncodeVars(a.vars, &bytes, &err));
  add("dynvariables", EncodeDynamicVariables(a.dynamic_variables, &bytes, &err));
  add("customData", EncodeCustomData(a.custom_data, &bytes, &err));
  add("langpacks.info", EncodeLangpacks(a.languages, &bytes, &err));
  // The message tables are raw text without an encoder, so they go straight into the buffer and
  // count as ok.
  bytes = a.langpack;
  add("langpacks/eng.xml", true);
  if (a.custom_langpack) {
    bytes = *a.custom_langpack;
    add("CustomLangPack.xml_eng", true);
  }
  entries.insert(entries.end(), a.extra_entries.begin(), a.extra_entries.end());

  // Declared before the writer, so the descriptor is closed only after the writer is gone.
  ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  ASSERT_TRUE(fd.valid()) << path;
  ZipWriter writer(fd.get(), path);
  for (const auto& [name, data] : entries) {
    // One fixed time for all entries, so the archive does not depend on when the test runs.
    ASSERT_TRUE(writer.AddBytes(name, 1700000000, data, &err)) << err;
  }
  // Writes the ZIP directory at the end of the file, without which no reader could open it.
  ASSERT_TRUE(writer.Finish(&err)) << err;
}

}  // namespace tarvenix::test

#endif  // FRAMEWORK_INSTALL_STARTUP_ARCHIVE_TEST_SUPPORT_H_

/*
 * Builds fixed sample records for one installer: its general settings, variables, panels, custom
 * data and packs. FixturePackRows is the compact source table, which FixtureCatalogue expands
 * through FixturePack and FixturePackFile into packs with their files and executables.
 * FixtureInstallationInformation then reuses that catalogue and the variables. The functions share
 * no state and use neither clock nor random input, so repeated calls give equal values; ids, times
 * and offsets follow from the order of the rows.
 */
#ifndef ARCHIVE_JAVA_HARNESS_TEST_SUPPORT_H_
#define ARCHIVE_JAVA_HARNESS_TEST_SUPPORT_H_

// Test-only: realistic descriptor records, the same values that the Java test
// harness (archive/testdata/java/harness/Fixtures.java) builds from its record
// classes, so that each side can check what the other wrote.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/console_prefs_record.h"
#include "archive/custom_data_record.h"
#include "archive/dynamic_variable_record.h"
#include "archive/gui_prefs_record.h"
#include "archive/info_record.h"
#include "archive/installation_information.h"
#include "archive/pack_info_record.h"
#include "archive/panel_record.h"
#include "archive/vars_record.h"

namespace tarvenix::test {

// Fields that are not assigned here keep whatever default InfoRecord gives them. $INSTALL_PATH is
// stored as literal text; nothing here expands it.
inline InfoRecord FixtureInfo() {
  InfoRecord info;
  info.is_single_instance = true;
  info.read_installation_information = true;
  info.write_installation_information = true;
  info.app_name = "Tarvenix";
  info.app_url = "https://www.example.com/tarvenix";
  info.app_version = "6.18.1";
  info.compression_format = "default";
  info.installation_sub_path = "Brevalon/Halvoria/Tarvenix";
  info.installer_base = "/build/target/Tarvenix-installer";
  info.java_version = "1.4";
  info.summary_log_file_path = "$INSTALL_PATH/Uninstaller/InstallSummary.htm";
  info.uninstaller_name = "uninstaller.jar";
  info.uninstaller_path = "$INSTALL_PATH/Uninstaller";
  info.unpacker_class_name = "com.izforge.izpack.installer.unpacker.Unpacker";
  return info;
}

// Gives 70 name and value pairs in a fixed order: the literal rows first, then generated filler.
inline VarsRecord FixtureVars() {
  VarsRecord vars;
  // The last row passes a length because a std::string made from the bare literal would end at the
  // NUL and hold just "a".
  vars.entries = {
      {"AnalyticsCheckboxEnabled", "true"},
      {"DesktopShortcutCheckboxEnabled", "true"},
      {"revision", "6.18.1-RC2"},
      {"parsedVersion.majorVersion", "6"},
      {"parsedVersion.minorVersion", "18"},
      {"parsedVersion.incrementalVersion", "1"},
      {"parsedVersion.qualifier", "RC2"},
      {"parsedVersion.buildNumber", "0"},
      {"parsedVersion.osgiVersion", "6.18.1.RC2"},
      {"parsedVersion.nextMajorVersion", "7"},
      {"parsedVersion.nextMinorVersion", "19"},
      {"parsedVersion.nextIncrementalVersion", "2"},
      {"versionWithUnderscorePatch", "6.18_1"},
      {"installer.filename", "Tarvenix"},
      {"installer.root.dirname", "QX"},
      {"installer.name", "standard"},
      {"linux.package.suffix", "Lin-x86_64"},
      {"windows.package.suffix", "Win-x86_64"},
      {"mac.package.suffix", "Mac-x86_64"},
      {"mac.arm.package.suffix", "Mac-aarch64"},
      {"licence.prefixe", "QX_"},
      {"license.final.version", "agr0517"},
      {"license.dev.version", "agr0517-dev"},
      {"additional.utilities.dir", "utilities"},
      {"thirdparties.plugin", "third_parties_plugins"},
      {"install.jre.zipfilename", "JavaJre.zip"},
      {"open-jdk-version", "21.0.10_7"},
      {"izpack.version", "5.2.0.M2"},
      {"install.desc.src.lin", "install-linux.xml"},
      {"install.desc.src.win", "install-windows.xml"},
      {"install.desc.src.mac", "install-macos.xml"},
      {"install.desc.src.mac.arm", "install-macos-arm.xml"},
      {"UNPACKER_CLASS", "com.izforge.izpack.installer.unpacker.Unpacker"},
      {"modulepath", "/"},
      {"projectpath", "./"},
      // é, a snowman and a character beyond the BMP (a surrogate pair in Java).
      {"build.text.unicode", "Br\xC3\xA9valon \xE2\x98\x83 \xF0\x9D\x84\x9E"},
      {"build.text.nul", std::string("a\0b", 3)},
  };
  // The start is computed once, before the list grows. The 37 rows above give build.setting.38 up
  // to build.setting.70, hence 70 entries in all; one more literal row would remove the first
  // filler entry and leave the total as it is.
  for (size_t i = vars.entries.size() + 1; i <= 70; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "build.setting.%02zu", i);
    vars.entries.emplace_back(name, "value " + std::to_string(i));
  }
  return vars;
}

// The order of the rows is the order of the panels. Each short class name gets the same package
// prefix, so readme has the class com.bv.lumivane.install.QXHTMLHelloPanel.
inline std::vector<PanelRecord> FixturePanels() {
  const std::pair<const char*, const char*> rows[] = {
      {"readme", "QXHTMLHelloPanel"},          {"licence.panel", "QXLicensePanel"},
      {"analytics.panel", "QXAnalyticsPanel"}, {"target.panel", "QXTargetPanel"},
      {"shortcut.panel", "QXShortcutPanel"},   {"install.panel", "QXInstallPanel"},
      {"finish.panel", "QXFinishPanel"},
  };
  std::vector<PanelRecord> panels;
  for (const auto& [id, cls] : rows) {
    PanelRecord panel;
    panel.panel_id = id;
    panel.class_name = std::string("com.bv.lumivane.install.") + cls;
    panels.push_back(std::move(panel));
  }
  return panels;
}

// The size is numeric, but the modifier values are text even where they look like numbers or
// flags, such as "1.0" and "no".
inline GuiPrefsRecord FixtureGuiPrefs() {
  GuiPrefsRecord prefs;
  prefs.height = 480;
  prefs.width = 640;
  prefs.modifier = {
      {"headingBackgroundColor", "0x00ffffff"},
      {"headingFontSize", "1.0"},
      {"headingImageOnLeft", "no"},
      {"headingLineCount", "1"},
      {"labelGap", "2"},
      {"layoutAnchor", "NORTHWEST"},
      {"useButtonIcons", "yes"},
      {"useHeadingPanel", "yes"},
      {"useLabelIcons", "no"},
  };
  return prefs;
}

// The two names are also the first two entries of FixtureVars, with the same value "true".
inline std::vector<DynamicVariableRecord> FixtureDynamicVariables() {
  std::vector<DynamicVariableRecord> variables;
  for (const char* name : {"AnalyticsCheckboxEnabled", "DesktopShortcutCheckboxEnabled"}) {
    DynamicVariableRecord v;
    v.autounset = v.checkonce = v.ignorefailure = true;
    v.name = name;
    v.value = PlainValueRecord{"true"};
    variables.push_back(std::move(v));
  }
  return variables;
}

// Gives five entries: one for the uninstaller jar, which has contents and no listener, then four
// listeners, which have a name and constraints but no contents assigned.
inline std::vector<CustomDataRecord> FixtureCustomData() {
  std::vector<CustomDataRecord> entries;
  CustomDataRecord jar;
  jar.type = kCustomDataUninstallerJar;
  // The list has to exist before it is reached through -> in the loops below.
  jar.contents.emplace();
  for (int i = 1; i <= 10; ++i) {
    // These numbers are not padded, unlike the UnitNN names below, so sorting would put
    // RegistryPart10 before RegistryPart2. The list keeps the order of insertion: 10 of these,
    // then 64 units, 74 paths in all.
    jar.contents->push_back("com/coi/tools/os/win/RegistryPart" + std::to_string(i) + ".class");
  }
  for (int i = 1; i <= 64; ++i) {
    char name[64];
    std::snprintf(name, sizeof(name), "com/bv/lumivane/install/Unit%02d.class", i);
    jar.contents->push_back(name);
  }
  entries.push_back(std::move(jar));
  struct Row {
    int32_t type;
    const char* listener;
    bool windows;
  };
  const Row rows[] = {
      {kCustomDataInstallerListener, "com.izforge.izpack.event.RegistryInstallerListener", true},
      {kCustomDataInstallerListener, "com.bv.lumivane.install.InstallChecker", false},
      {kCustomDataUninstallerListener, "com.bv.lumivane.install.UninstallChecker", false},
      {kCustomDataUninstallerListener, "com.izforge.izpack.event.RegistryUninstallerListener",
       true},
  };
  for (const Row& row : rows) {
    CustomDataRecord entry;
    entry.type = row.type;
    entry.listener_name = row.listener;
    // Each listener gets a list that is present; without the windows flag it stays empty, which
    // differs from a list that is absent.
    entry.os_constraints.emplace();
    if (row.windows) entry.os_constraints->push_back(OsModelRecord{{}, "windows", {}, {}, {}});
    entries.push_back(std::move(entry));
  }
  return entries;
}

// One file of a pack in short form. FixtureCatalogue tests kind for "d" and "linked" first and
// passes anything else to std::stoll, which throws if the text doesn't start with a number.
struct FixtureFileRow {
  const char* path;
  const char* kind;  // "d" directory, "linked", or the length
  bool update;       // OVERRIDE_UPDATE instead of OVERRIDE_TRUE
};

// The size is stated, not summed from the files: Core says 801107997 while its listed lengths add
// up to 113098020.
struct FixturePackRow {
  const char* name;
  const char* description;
  int64_t size;
  bool hidden;
  std::vector<FixtureFileRow> files;
};

// The order matters. File ids count through all rows, so an inserted row shifts the ids and times
// of the files after it. The Core row must also precede desktopfile, whose "linked" file refers to
// the setup_desktop_entry.sh record made while Core was expanded.
inline std::vector<FixturePackRow> FixturePackRows() {
  return {
      {"Core",
       "The Core files",
       801107997,
       false,
       {{"Uninstaller", "d", false},
        {"Uninstaller/uninstall.ico", "15086", false},
        {"setup_desktop_entry.sh", "1371", true},
        {"Tarvenix", "113078149", false},
        {"Uninstaller/uninstall.sh", "414", false},
        {"plugins", "d", false},
        {"plugins/core.jar", "1000", false},
        {"db", "d", false},
        {"db/package.xml", "2000", false}}},
      {"Old DataBases",
       "The Old DataBases files",
       61139730,
       false,
       {{"olddb", "d", false}, {"olddb/DB.6.0.18.tar.bz2", "61139730", false}}},
      {"Help",
       "The Documentation files",
       82086165,
       false,
       {{"help/software_license_agreement.pdf", "100", false},
        {"help/Tarvenix.png", "200", false},
        {"help/IOConfig.htm", "300", false},
        {"help/UserManual.pdf", "81030421", false}}},
      {"Third Parties plugins",
       "Third parties plugins",
       67024030,
       false,
       {{"third_parties_plugins/bridge-plugin.jar", "67024030", false}}},
      {"Additional utilities",
       "Additional utilities",
       18016003,
       false,
       {{"utilities/PackCreator", "d", false},
        {"utilities/PackCreator/PackCreator.jar", "18016003", false}}},
      {"Additional specific utilities",
       "Additional utilities",
       181816449,
       false,
       {{"utilities/TrustTool/bin", "d", false},
        {"utilities/TrustTool/bin/TrustToolGui", "100", false},
        {"utilities/TrustTool/bin/TrustToolCli", "200", false},
        {"utilities/TrustTool/bin/Utilities/Linux", "d", false},
        {"utilities/TrustTool/bin/Utilities/Linux/imgtool", "300", false}}},
      {"jreBundle", "Bundled JRE", 199, true, {{"Uninstaller/copy_jre.sh", "199", false}}},
      {"desktopfile", "desktop file", 1371, true, {{"setup_desktop_entry.sh", "linked", false}}},
  };
}

// Both sizes take the same number, and the three flags are set for hidden packs too.
inline PackRecord FixturePack(const FixturePackRow& row) {
  PackRecord pack;
  pack.name = row.name;
  pack.description = row.description;
  pack.size = pack.file_size = row.size;
  pack.hidden = row.hidden;
  pack.preselected = pack.required = pack.uninstall = true;
  return pack;
}

// Builds one file record from values the caller has worked out. An offset of -1 stands for an
// entry without data of its own in a pack stream, as with directories and linked files.
inline PackFileRecord FixturePackFile(int32_t id, const std::string& pack, const std::string& rel,
                                      bool dir, int64_t length, int64_t offset, bool update,
                                      bool in_core) {
  PackFileRecord f;
  f.instance_id = id;
  f.is_directory = dir;
  f.length = f.size = length;
  // Each id gives its own time, one second apart: id 3 gives 1700000003000. Widening the id first
  // keeps the product in 64 bits.
  f.mtime = 1700000000000 + int64_t{id} * 1000;
  f.stream_offset = offset;
  f.override_type = update ? OverrideType::kUpdate : OverrideType::kTrue;
  f.packed_file = "/build/payload/" + rel;
  // Set just for plain files of the Core pack; elsewhere the field keeps its default.
  if (in_core && !dir) f.relative_path = rel;
  // Names the stream that the offset counts in, for example packs/pack-Help, so it is set just
  // when there is an offset.
  if (!dir && offset >= 0) f.stream_resource_name = "packs/pack-" + pack;
  f.target_path = "$INSTALL_PATH/" + rel;
  return f;
}

// Expands each pack row into a full record: the pack itself, its files in row order, then the
// executables whose pack name matches. With the present table this gives 8 packs and 25 files.
inline std::vector<PackInfoRecord> FixtureCatalogue() {
  struct ExecutableRow {
    const char* pack;
    const char* path;
    int32_t type, stage, on_failure;
    bool keep;
    const char* main_class;
  };
  // Joined to the packs by name. A row whose pack name matches none adds nothing and raises no
  // error, so a renamed pack needs its rows here renamed as well.
  const ExecutableRow executables[] = {
      {"Core", "Tarvenix", 0, 1, 2, false, nullptr},
      {"Core", "Uninstaller/uninstall.sh", 0, 1, 2, false, nullptr},
      {"Third Parties plugins", "third_parties_plugins/bridge-plugin.jar", 1, 0, 1, true,
       "com.bv.lumivane.plugin.SelfInstall"},
      {"Additional specific utilities", "utilities/TrustTool/bin/TrustToolGui", 0, 1, 2, false,
       nullptr},
      {"Additional specific utilities", "utilities/TrustTool/bin/TrustToolCli", 0, 1, 2, false,
       nullptr},
      {"Additional specific utilities", "utilities/TrustTool/bin/Utilities/Linux/imgtool", 0, 1, 2,
       false, nullptr},
      {"jreBundle", "Uninstaller/copy_jre.sh", 0, 0, 2, false, nullptr},
      {"desktopfile", "setup_desktop_entry.sh", 0, 0, 2, false, nullptr},
  };
  std::vector<PackInfoRecord> packs;
  // Counts on across all packs and is incremented before use, so ids start at 1 and none repeats
  // among the listed files.
  int32_t id = 0;
  // Holds the setup_desktop_entry.sh record from Core until the "linked" row needs its id, length
  // and offset.
  PackFileRecord desktop_entry;
  for (const FixturePackRow& row : FixturePackRows()) {
    PackInfoRecord info;
    info.pack = FixturePack(row);
    const std::string name = row.name;
    const bool core = name == "Core";
    // Starts again for each pack because each has its own stream. In Core, uninstall.ico lies at
    // 0, setup_desktop_entry.sh at 15086 and Tarvenix at 15086 + 1371 = 16457; directories don't
    // move the offset.
    int64_t offset = 0;
    for (const FixtureFileRow& file : row.files) {
      const std::string kind = file.kind;
      if (kind == "d") {
        info.files.push_back(
            FixturePackFile(++id, name, file.path, true, 0, -1, file.update, core));
      } else if (kind == "linked") {
        // The linking file gets an id of its own (25) and the length of its target (1371), but
        // offset -1 and so no stream name.
        PackFileRecord f =
            FixturePackFile(++id, name, file.path, false, desktop_entry.length, -1, false, false);
        // The target is rebuilt with the id (3) and offset (15086) of the Core file, so it is an
        // equal copy and not the same object. The two final true arguments repeat the update flag
        // and the Core membership of the original row and must change along with it.
        f.linked_pack_file.record = std::make_shared<PackFileRecord>(
            FixturePackFile(desktop_entry.instance_id, "Core", file.path, false,
                            desktop_entry.length, desktop_entry.stream_offset, true, true));
        info.files.push_back(std::move(f));
      } else {
        int64_t length = std::stoll(kind);
        PackFileRecord f =
            FixturePackFile(++id, name, file.path, false, length, offset, file.update, core);
        offset += length;
        // The copy has to be taken before f is moved into the list below.
        if (std::string(file.path) == "setup_desktop_entry.sh") desktop_entry = f;
        info.files.push_back(std::move(f));
      }
    }
    for (const ExecutableRow& e : executables) {
      if (name != e.pack) continue;
      ExecutableFileRecord x;
      x.path = std::string("$INSTALL_PATH/") + e.path;
      x.type = e.type;
      x.execution_stage = e.stage;
      x.on_failure = e.on_failure;
      x.keep_file = e.keep;
      // The null check is needed because a std::string can't be assigned from a null pointer;
      // without a class name the field keeps its default.
      if (e.main_class) x.main_class = e.main_class;
      info.executables.push_back(std::move(x));
    }
    packs.push_back(std::move(info));
  }
  return packs;
}

// Takes just the pack part of each catalogue entry, without files or executables. Core is added a
// second time at the end, so 8 catalogue packs give 9 here, and three installation variables
// follow the 70 from FixtureVars, making 73.
inline InstallationInformation FixtureInstallationInformation() {
  InstallationInformation info;
  std::vector<PackInfoRecord> catalogue = FixtureCatalogue();
  for (const PackInfoRecord& p : catalogue) info.packs.push_back(p.pack);
  info.packs.push_back(catalogue.front().pack);  // read back from an earlier installation
  info.variables = FixtureVars().entries;
  info.variables.emplace_back("INSTALL_PATH", "/home/user/Brevalon/Halvoria/Tarvenix");
  info.variables.emplace_back("APP_NAME", "Tarvenix");
  info.variables.emplace_back("APP_VER", "6.18.1");
  return info;
}

}  // namespace tarvenix::test

#endif  // ARCHIVE_JAVA_HARNESS_TEST_SUPPORT_H_

/*
 * Turns an installer description into named byte strings, the archive records that hold its
 * settings. Small helpers copy the description's structs into record structs, and one function
 * hands these to the encoders in turn and collects the bytes. The entry lists for uninstaller jars
 * come from the caller and are matched to their elements by position alone. The first encoder that
 * fails ends the run, with its resource named in the error text.
 */
#include "compiler/descriptor_records.h"

#include <utility>

#include "archive/conditions_record.h"
#include "archive/console_prefs_record.h"
#include "archive/custom_data_record.h"
#include "archive/dynamic_variable_record.h"
#include "archive/gui_prefs_record.h"
#include "archive/info_record.h"
#include "archive/langpacks_record.h"
#include "archive/panel_record.h"
#include "archive/vars_record.h"

namespace tarvenix {

namespace {

// Copies by member name, so the order of these lines is free. An InfoRecord member without a line
// here would reach the encoder with its initial value.
InfoRecord MakeInfo(const InfoSettings& s) {
  InfoRecord info;
  info.is_single_instance = s.single_instance;
  info.java_version_strict = s.java_version_strict;
  info.jdk_required = s.jdk_required;
  info.read_installation_information = s.read_installation_information;
  info.reboot_action = s.reboot_action;
  info.require_privileged_execution = s.privileged_execution;
  info.require_privileged_execution_uninstaller = s.privileged_execution_uninstaller;
  info.write_installation_information = s.write_installation_information;
  info.app_name = s.app_name;
  info.app_url = s.app_url;
  info.app_version = s.app_version;
  info.compression_format = s.compression_format;
  info.installation_sub_path = s.installation_sub_path;
  info.installer_base = s.installer_base;
  info.java_version = s.java_version;
  info.summary_log_file_path = s.summary_log_path;
  info.uninstaller_name = s.uninstaller_name;
  info.uninstaller_path = s.uninstaller_path;
  info.unpacker_class_name = s.unpacker_class;
  return info;
}

// Fills the record by position: arch, family, jre, name and version must follow the order of
// OsModelRecord's members. Two members of like type could be swapped without a compile error.
OsModelRecord MakeOsModel(const OsConstraint& os) {
  return OsModelRecord{os.arch, os.family, os.jre, os.name, os.version};
}

std::vector<CustomDataRecord> MakeCustomData(
    const InstallerDescription& d, const std::vector<std::vector<std::string>>& contents) {
  std::vector<CustomDataRecord> out;
  size_t next_contents = 0;
  for (const CustomDataSpec& c : d.custom_data) {
    CustomDataRecord record;
    // The enumerator's number itself goes into the record, so renumbering Kind changes what the
    // archive holds.
    record.type = static_cast<int32_t>(c.kind);
    if (c.kind == CustomDataSpec::Kind::kUninstallerJar) {
      // Only jar elements use up a list: for jar, listener, jar the first takes contents[0] and
      // the third contents[1]. With fewer lists than jars at() throws std::out_of_range, so the
      // caller must pass one list for each jar.
      record.contents = contents.at(next_contents++);
    } else {
      record.listener_name = c.listener_class;
      std::vector<OsModelRecord> os;
      for (const OsConstraint& constraint : c.os_constraints) os.push_back(MakeOsModel(constraint));
      // Assigned even when the listener has no constraints, giving an empty list; a jar's record
      // keeps the member's initial value.
      record.os_constraints = std::move(os);
    }
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace

bool EncodeDescriptorRecords(const InstallerDescription& d,
                             const std::vector<std::vector<std::string>>& uninstaller_contents,
                             std::vector<EncodedRecord>* out, std::string* err) {
  out->clear();
  auto add = [&](std::string_view name, auto&& encode) {
    EncodedRecord record{std::string(name), {}};
    // The encoder writes its reason to *err first, and the resource name is then put in front of
    // it. This works because the encoders called below write to the same err. A failed record is
    // not appended.
    if (!encode(&record.bytes)) {
      *err = "resources/" + record.name + ": " + *err;
      return false;
    }
    out->push_back(std::move(record));
    return true;
  };

  VarsRecord vars;
  // Variables are appended in description order, and a repeated name is not merged here.
  for (const Variable& v : d.variables) vars.entries.emplace_back(v.name, v.value);

  GuiPrefsRecord gui;
  gui.width = d.gui_prefs.width;
  gui.height = d.gui_prefs.height;
  gui.resizable = d.gui_prefs.resizable;
  for (const Variable& m : d.gui_prefs.modifiers) gui.modifier.emplace_back(m.name, m.value);

  std::vector<PanelRecord> panels;
  for (const PanelSpec& p : d.panels) {
    PanelRecord panel;
    panel.class_name = p.class_name;
    panel.panel_id = p.id;
    panels.push_back(std::move(panel));
  }

  std::vector<DynamicVariableRecord> dynamic;
  for (const DynamicVariableSpec& v : d.dynamic_variables) {
    DynamicVariableRecord record;
    record.autounset = v.auto_unset;
    record.checkonce = v.check_once;
    record.ignorefailure = v.ignore_failure;
    record.name = v.name;
    record.value = PlainValueRecord{v.value};
    dynamic.push_back(std::move(record));
  }

  std::vector<CustomDataRecord> custom = MakeCustomData(d, uninstaller_contents);

  // The && chain stops at the first failure, so the order of the calls is the order of the records
  // in out. After a failure out keeps the records already encoded: if vars fails, it holds info
  // alone.
  return add(kInfoResourceName,
             [&](std::string* bytes) { return EncodeInfo(MakeInfo(d.info), bytes, err); }) &&
         add(kVarsResourceName, [&](std::string* bytes) { return EncodeVars(vars, bytes, err); }) &&
         add(kConsolePrefsResourceName,
             [&](std::string* bytes) {
               return EncodeConsolePrefs(ConsolePrefsRecord{d.console_reader}, bytes, err);
             }) &&
         add(kGuiPrefsResourceName,
             [&](std::string* bytes) { return EncodeGuiPrefs(gui, bytes, err); }) &&
         add(kPanelsOrderResourceName,
             [&](std::string* bytes) { return EncodePanels(panels, bytes, err); }) &&
         add(kCustomDataResourceName,
             [&](std::string* bytes) { return EncodeCustomData(custom, bytes, err); }) &&
         add(kLangpacksResourceName,
             [&](std::string* bytes) { return EncodeLangpacks(d.languages, bytes, err); }) &&
         add(kRulesResourceName, [&](std::string* bytes) { return EncodeRules({}, bytes, err); }) &&
         add(kDynamicVariablesResourceName,
             [&](std::string* bytes) { return EncodeDynamicVariables(dynamic, bytes, err); }) &&
         add(kDynamicConditionsResourceName,
             [&](std::string* bytes) { return EncodeDynamicConditions({}, bytes, err); }) &&
         add(kInstallerRequirementsResourceName,
             [&](std::string* bytes) { return EncodeInstallerRequirements({}, bytes, err); });
}

}  // namespace tarvenix

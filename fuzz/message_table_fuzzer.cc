// Feeds arbitrary bytes to every text-resource parser of the archive and runs
// the lookups over what they accept: the bytes as a message table (then every
// entry as a pattern and as a panel text), as an icon table, a shortcut and a
// registry specification, and directly as a message pattern and a text with
// variable references.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "archive/icon_table.h"
#include "archive/message_pattern.h"
#include "archive/message_table.h"
#include "archive/panel_messages.h"
#include "archive/registry_definitions.h"
#include "archive/shortcut_definitions.h"
#include "archive/variable_substitution.h"

namespace {

using tarvenix::MapVariableLookup;
using tarvenix::MessageTable;
using tarvenix::PanelIdentity;
using tarvenix::PanelTypeName;

const std::map<std::string, std::string, std::less<>>& Variables() {
  static const std::map<std::string, std::string, std::less<>> kVariables = {
      {"APP_NAME", "Tarvenix"},
      {"APP_VER", "6.18.1"},
      {"INSTALL_PATH", "/opt/a&b <\"c\">"},
      {"parsedVersion.majorVersion", "6"},
      {"A", "$A${A}"},
  };
  return kVariables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const tarvenix::VariableLookup variables = MapVariableLookup(Variables());
  const std::vector<std::string> args = {"X", "{1}", "'"};
  std::string out, err;

  tarvenix::FormatMessagePattern(bytes, args, &out, &err);
  tarvenix::SubstituteVariables(bytes, variables);

  MessageTable table;
  if (tarvenix::ParseMessageTable(bytes, "fuzz.xml", &table, &err)) {
    MessageTable merged;
    merged.Set("installer.madewith", "base");
    merged.Overlay(table);
    const PanelIdentity panel = {
        {PanelTypeName::FromFullName("com.bv.lumivane.install.QXTargetPanel"),
         PanelTypeName::FromFullName("org.example.TargetPanel")},
        "target.panel"};
    size_t budget = 64;
    for (const auto& [id, text] : merged.entries()) {
      if (budget-- == 0) break;
      merged.Get(id, args);
      tarvenix::FindPanelMessage(merged, panel, id, variables);
      tarvenix::FindPanelMessage(merged, panel, id, variables, "Alt");
    }
    tarvenix::FindPanelHeadline(merged, panel, variables);
  }

  tarvenix::IconTable icons = tarvenix::IconTable::BuiltIn();
  std::vector<std::string> warnings;
  icons.LoadOver(
      bytes, "icons.xml", [](std::string_view path) { return path.size() % 2 == 0; }, &warnings,
      &err);

  tarvenix::ShortcutSpec shortcuts;
  tarvenix::ParseShortcutSpec(bytes, "shortcutSpec.xml", variables, &shortcuts, &err);

  tarvenix::RegistrySpec registry;
  tarvenix::ParseRegistrySpec(bytes, "RegistrySpec.xml", &registry, &err);
  return 0;
}

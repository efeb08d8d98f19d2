/*
 * Finds the pages and listeners of a description that the engine could not make, by asking the
 * registries themselves. The runtime's own registration functions fill them, so the answer follows
 * what is registered and no separate list has to be kept. Pages are looked up by class name in
 * both forms, and listeners are tried by making one. Each gap becomes a line of text that starts
 * with the description's path and line number.
 */
#include "compiler/engine_forms.h"

#include <algorithm>
#include <cctype>

#include "framework/install/installer_context.h"
#include "framework/install/listener_factory.h"
#include "framework/install/panel_registry.h"
#include "framework/uninstall/uninstaller_context.h"
#include "framework/uninstall/uninstaller_listener_factory.h"
#include "panels/page_registrations.h"
#include "runtime/install_checker_state.h"
#include "runtime/runtime_registrations.h"

namespace tarvenix {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can have for non-ASCII bytes.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Whether the engine, which runs on Linux only, would make a listener with
// these constraints (none: every system).
bool AppliesOnLinux(const std::vector<OsConstraint>& constraints) {
  if (constraints.empty()) return true;
  for (const OsConstraint& os : constraints) {
    // One matching constraint is enough, and a missing family or name counts as a match. Family
    // "unix" alone passes, "unix" with name "mac os x" fails on the name, and "windows" fails on
    // the family. The arch, jre and version members are not looked at.
    const std::string family = Lower(os.family.value_or("unix"));
    const std::string name = Lower(os.name.value_or("linux"));
    if ((family == "unix" || family == "linux") && name.find("linux") != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

std::vector<std::string> MissingEngineForms(const InstallerDescription& d) {
  PanelRegistry pages;
  RegisterTarvenixPages(&pages);
  // Declared before the factory that is given its address, so it is destroyed after it.
  InstallCheckerState checker_state;
  ListenerFactory installer_listeners;
  RegisterRuntimeListeners(&installer_listeners, &checker_state);
  UninstallerListenerFactory uninstaller_listeners;
  RegisterRuntimeUninstallerListeners(&uninstaller_listeners);
  // The factories only keep their context; nothing is run.
  InstallerContext installer_context;
  UninstallerContext uninstaller_context;

  std::vector<std::string> missing;
  const std::string file = d.path + ":";
  for (const PanelSpec& p : d.panels) {
    std::string found;
    std::vector<std::string> lacks;
    // Only the return value counts; what the lookups leave in found is not used.
    if (!pages.FindConsole(p.class_name, &found)) {
      lacks.push_back("no console form (" + JoinNames(ConsoleFormCandidates(p.class_name)) + ")");
    }
    if (!pages.FindAutomation(p.class_name, &found)) {
      lacks.push_back("no unattended form (" + JoinNames(AutomationFormCandidates(p.class_name)) +
                      ")");
    }
    // A page that lacks both forms still gives a single line, with the two gaps joined by a comma.
    if (!lacks.empty()) {
      missing.push_back(file + std::to_string(p.line) + ": page '" + p.id + "' (" + p.class_name +
                        "): the engine has " + JoinNames(lacks));
    }
  }
  for (const CustomDataSpec& c : d.custom_data) {
    if (c.kind == CustomDataSpec::Kind::kUninstallerJar || !AppliesOnLinux(c.os_constraints)) {
      continue;
    }
    const bool installer = c.kind == CustomDataSpec::Kind::kInstallerListener;
    // The test is whether Make returns null, so each listener class is looked up in the factory of
    // its own kind.
    const bool known =
        installer ? installer_listeners.Make(c.listener_class, installer_context) != nullptr
                  : uninstaller_listeners.Make(c.listener_class, uninstaller_context) != nullptr;
    if (!known) {
      missing.push_back(file + std::to_string(c.line) + ": " +
                        (installer ? "installer" : "uninstaller") + " listener " +
                        c.listener_class + ": the engine has no such listener");
    }
  }
  return missing;
}

}  // namespace tarvenix

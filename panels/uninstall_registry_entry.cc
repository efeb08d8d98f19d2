/*
 * Settles a Windows product's uninstall entry in two stages that share the registry handler's root
 * and uninstall name. UpdateRegistryUninstall sets the hive first, because ChooseUninstallName
 * looks in the handler's current root, and then stores the chosen name. The cleanup from
 * RegisterUninstallEntryCleanup later lets UpdateRegistry read that name back, so it has to run
 * after the name is stored and the entry's command is written.
 */
#include "panels/uninstall_registry_entry.h"

#include "runtime/install_checker_state.h"

namespace tarvenix {
namespace {

constexpr char kJarOption[] = " -jar ";
constexpr char kUninstallerArchive[] = "uninstaller.jar";

}  // namespace

RegistryHandler::Root UninstallHive(bool for_current_user) {
  return for_current_user ? RegistryHandler::Root::kCurrentUser
                          : RegistryHandler::Root::kLocalMachine;
}

std::string ChooseUninstallName(RegistryHandler& registry, const std::string& product,
                                const std::string& install_path) {
  for (int n = 0;; ++n) {
    // The bare name carries no number: "App" is followed by "App(1)", then "App(2)". The loop has
    // no limit of its own and ends at the first candidate that fits.
    const std::string name = n == 0 ? product : product + "(" + std::to_string(n) + ")";
    std::string err;
    std::optional<RegistryValue> value =
        registry.GetValue(kUninstallListKey + name, kUninstallStringValue, &err);
    if (!value || value->text.find(install_path) != std::string::npos) return name;
  }
}

void UpdateRegistryUninstall(const std::string& install_path, InstallData& data,
                             RegistryHandler* registry, bool for_current_user) {
  if (!data.properties.IsWindows() || registry == nullptr) return;
  registry->SetRoot(UninstallHive(for_current_user));
  const std::string name =
      ChooseUninstallName(*registry, data.variables.Get("APP_NAME").value_or(""), install_path);
  registry->SetUninstallName(name);
  data.variables.Set(kUninstallNameVariable, name);
}

std::string RewrittenUninstallString(const std::string& value, bool for_current_user) {
  const size_t jar = value.find(kJarOption);
  if (jar == std::string::npos) return value;
  // sizeof counts the terminating NUL, hence the -1: the cut falls 6 characters after the match,
  // right at the opening quote of a quoted archive path, so its quotes stay paired.
  std::string command = value.substr(jar + sizeof(kJarOption) - 1);
  const std::string script = for_current_user ? "uninstall.bat" : "admin_uninstall.bat";
  const std::string archive = kUninstallerArchive;
  for (size_t at = command.find(archive); at != std::string::npos;
       at = command.find(archive, at + script.size())) {
    command.replace(at, archive.size(), script);
  }
  return command;
}

void UpdateRegistry(RegistryHandler& registry, bool for_current_user, Logger& logger) {
  const std::string key = kUninstallListKey + registry.GetUninstallName();
  std::string err;
  std::optional<RegistryValue> value = registry.GetValue(key, kUninstallStringValue, &err);
  if (!value) {
    logger.Warning("Cannot rewrite the uninstall command: " + err);
    return;
  }
  // Starts from a copy so that only the text changes and the rest of the value is written back as
  // read.
  RegistryValue rewritten = *value;
  rewritten.text = RewrittenUninstallString(value->text, for_current_user);
  if (!registry.SetValue(key, kUninstallStringValue, rewritten, &err)) {
    logger.Warning("Cannot rewrite the uninstall command: " + err);
  }
}

void RegisterUninstallEntryCleanup(InstallerContext& context, const InstallCheckerState* state) {
  if (!context.data->properties.IsWindows() || context.registry == nullptr) return;
  const bool for_current_user = state != nullptr && state->install_for_current_user();
  context.registry->SetRoot(UninstallHive(for_current_user));
  if (context.housekeeper == nullptr) return;
  RegistryHandler* registry = context.registry;
  Logger* logger = context.logger;
  // The cleanup keeps raw pointers, so registry, logger and state must outlive it. The flag is
  // read again when it runs, so the script follows the state at exit, while the hive is whatever
  // SetRoot last chose.
  context.housekeeper->Register([registry, logger, state] {
    UpdateRegistry(*registry, state != nullptr && state->install_for_current_user(), *logger);
  });
}

}  // namespace tarvenix

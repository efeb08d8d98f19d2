/*
 * Writes the installer's registry definitions once the packs are installed and notes what the
 * uninstaller has to take back. Initialise parses the definitions into spec_, and AfterPacks does
 * nothing while spec_ is empty. For each group that Applies accepts, AfterPacks passes the values
 * to Write one by one and stops at the first failure. Writing switches the root of the handler
 * shared through the context, so a RootKeeper spans the whole loop. The uninstall name is settled
 * before the first write because keys and values may refer to it.
 */
#include "framework/install/registry_installer_listener.h"

#include <memory>
#include <utility>

namespace tarvenix {
namespace {

using Root = RegistryHandler::Root;

// Every root other than the current user's maps to the local machine.
Root HandlerRoot(RegistryRoot root) {
  return root == RegistryRoot::kCurrentUser ? Root::kCurrentUser : Root::kLocalMachine;
}

std::string RootText(Root root) { return root == Root::kCurrentUser ? "HKCU" : "HKLM"; }

// "A\B\C" -> "A", "A\B", "A\B\C".
std::vector<std::string> KeyAndParents(const std::string& key) {
  // Empty parts are dropped, so "\A\\B" yields "A" and "A\B", and an empty key yields no entries
  // at all.
  std::vector<std::string> keys;
  std::string path;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string::npos) end = key.size();
    if (end > start) {
      if (!path.empty()) path += '\\';
      path += key.substr(start, end - start);
      keys.push_back(path);
    }
    start = end + 1;
  }
  return keys;
}

// Restores the handler's root however the writing ends.
class RootKeeper {
 public:
  // Reads the root on construction, so it must be created before the first SetRoot. Copying is
  // disabled because a second destructor would set the root again.
  explicit RootKeeper(RegistryHandler& registry) : registry_(registry), root_(registry.GetRoot()) {}
  ~RootKeeper() { registry_.SetRoot(root_); }
  RootKeeper(const RootKeeper&) = delete;
  RootKeeper& operator=(const RootKeeper&) = delete;

 private:
  RegistryHandler& registry_;
  Root root_;
};

}  // namespace

RegistryInstallerListener::RegistryInstallerListener(InstallerContext& context,
                                                     ConditionEvaluator conditions)
    : context_(context), conditions_(std::move(conditions)) {}

bool RegistryInstallerListener::Initialise(std::string* err) {
  const Resources* resources = context_.data->resources;
  std::string bytes, missing;
  // A missing resource is a normal case and leaves spec_ empty. When there are no resources at
  // all, the logged reason is empty.
  if (resources == nullptr || !resources->GetBytes(kRegistrySpecResource, &bytes, &missing)) {
    context_.logger->Fine("No registry definitions: nothing to write (" + missing + ")");
    return true;
  }
  RegistrySpec spec;
  // Parses into a local first, so spec_ is only ever set to definitions that passed.
  if (!ParseRegistrySpec(bytes, kRegistrySpecResource, &spec, err)) return false;
  spec_ = std::move(spec);
  return true;
}

bool RegistryInstallerListener::Applies(const RegistryPack& group,
                                        const std::vector<PackRecord>& packs) {
  bool installed = false;
  for (const PackRecord& pack : packs) installed = installed || pack.name == group.name;
  if (!installed) {
    context_.logger->Fine("Registry group " + group.name + ": no such pack installed");
    return false;
  }
  // Without a condition, the installed pack alone decides.
  if (group.condition.empty()) return true;
  // Only one leading "!" is taken off, and the rest is the condition's id. For "!x" with x true,
  // holds equals negated and the group is left out; with x false it applies.
  const bool negated = group.condition.front() == '!';
  const std::string id = negated ? group.condition.substr(1) : group.condition;
  std::string why = "no conditions";
  std::optional<bool> holds = conditions_ ? conditions_(id, &why) : std::nullopt;
  // Tested before the negation is applied, so an undecided condition leaves the group out with or
  // without "!".
  if (!holds) {
    context_.logger->Warning("Registry group " + group.name + " left out: " + why);
    return false;
  }
  return *holds != negated;
}

// A name that is already set wins and is not passed on to the handler. Otherwise the variable and
// the handler end up with the same name, which is empty when neither the handler nor APP_NAME
// supplies one.
void RegistryInstallerListener::ChooseUninstallName() {
  Variables& variables = context_.data->variables;
  if (variables.Contains("UNINSTALL_NAME")) return;
  std::string name = context_.registry->GetUninstallName();
  if (name.empty()) name = variables.Get("APP_NAME").value_or("");
  variables.Set("UNINSTALL_NAME", name);
  context_.registry->SetUninstallName(name);
}

bool RegistryInstallerListener::Write(const RegistrySpecValue& value, std::string* err) {
  RegistryHandler& registry = *context_.registry;
  const Variables& variables = context_.data->variables;
  const Root root = HandlerRoot(value.root);
  const std::string key = variables.Replace(value.key_path);
  const std::string name = variables.Replace(value.name);
  // Comes before the lookups below, which must look under the same root that the value is written
  // to.
  registry.SetRoot(root);
  std::vector<std::string> created;
  // Missing keys have to be noted before SetValue, since afterwards there is no telling which of
  // them this write created. For "A\B\C" with only "A" present, created holds "A\B" and "A\B\C".
  for (const std::string& k : KeyAndParents(key)) {
    if (!registry.KeyExists(k)) created.push_back(k);
  }
  std::string none;
  // A key that was just found missing cannot hold an earlier value, so the handler is asked only
  // when every key exists.
  const bool had_value = created.empty() && registry.GetValue(key, name, &none).has_value();
  RegistryValue data = value.kind == RegistrySpecValue::Kind::kDword
                           ? RegistryValue::Dword(value.dword_value)
                           : RegistryValue::String(variables.Replace(value.string_value));
  std::string why;
  // Changes are recorded only after this succeeds, so a failed value adds no entries to the
  // uninstall data.
  if (!registry.SetValue(key, name, data, &why)) {
    *err = std::string(kRegistrySpecResource) + ": cannot set " + RootText(root) + "\\" + key +
           " value '" + name + "': " + why;
    return false;
  }
  UninstallData& uninstall = context_.data->uninstall;
  // Parents are recorded before their subkeys, the order in which KeyAndParents lists them.
  for (const std::string& k : created) {
    uninstall.AddRegistryChange({RegistryChange::Kind::kKeyCreated, root, k, ""});
  }
  // Both conditions are needed to leave the value unrecorded: one marked to save the previous
  // value is still recorded when there was none before.
  if (!(had_value && value.save_previous)) {
    uninstall.AddRegistryChange({RegistryChange::Kind::kValueSet, root, key, name});
  }
  return true;
}

bool RegistryInstallerListener::AfterPacks(const std::vector<PackRecord>& packs,
                                           ProgressListener* /*progress*/, std::string* err) {
  if (!spec_) return true;
  // Must come before RootKeeper and Write, which dereference the handler.
  if (context_.registry == nullptr) {
    context_.logger->Fine("No registry on this system: the registry definitions are not applied");
    return true;
  }
  RootKeeper keep_root(*context_.registry);
  bool named = false;
  for (const RegistryPack& group : spec_->packs) {
    if (!Applies(group, packs)) continue;
    // Runs only for the first group that applies, so a run in which no group applies leaves
    // UNINSTALL_NAME as it was.
    if (!named) ChooseUninstallName();
    named = true;
    for (const RegistrySpecValue& value : group.values) {
      // Values written before the failure stay in the registry here, with their changes already
      // recorded in the uninstall data.
      if (!Write(value, err)) return false;
    }
  }
  return true;
}

void RegisterRegistryInstallerListener(ListenerFactory* factory, ConditionEvaluator conditions) {
  // The lambda owns the evaluator and gives each listener its own copy, so the factory can make
  // more than one.
  factory->Register(kRegistryInstallerListenerClassName,
                    [conditions = std::move(conditions)](InstallerContext& context) {
                      return std::make_unique<RegistryInstallerListener>(context, conditions);
                    });
}

}  // namespace tarvenix

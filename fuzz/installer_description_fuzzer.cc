// Feeds arbitrary bytes to the compiler's installer-description reader, as a
// description a product team writes, over a tiny payload tree on disk, then
// expands the packs of what reads when they stay inside that tree. Whatever
// is accepted (in full, or the sound parts of a description with problems)
// must name only valid archive entries and targets inside the installation
// directory; every problem must be reported as "<path>:<line>: <what>".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/test_support.h"
#include "compiler/description_parser.h"
#include "compiler/installer_description.h"
#include "compiler/pack_scanner.h"

namespace {

using tarvenix::InstallerDescription;

constexpr std::string_view kInstallPath = "$INSTALL_PATH";

// The payload the descriptions can name: an example product's layout.
struct Sandbox {
  tarvenix::test::TempDir dir;
  std::string description;
  tarvenix::BuildDefines defines;

  Sandbox() {
    for (const char* file :
         {"payload/core/README.txt", "payload/core/bin/hello", "payload/core/bin/setup.sh",
          "payload/docs/guide.txt", "bin/launcher", "res/META-INF/MANIFEST.MF",
          "res/langpacks/eng.xml", "classes/Bootstrap.class"}) {
      tarvenix::test::WriteFile(dir.Path(file), std::string(file) + "\n", 0755);
    }
    description = dir.Path("installer.xml");
    defines = {
        {"bin", dir.Path("bin")}, {"res", dir.Path("res")}, {"classes", dir.Path("classes")}};
  }
};

const Sandbox& TheSandbox() {
  static const Sandbox sandbox;
  return sandbox;
}

bool HasDotDot(std::string_view path) {
  for (size_t start = 0;;) {
    const size_t end = path.find('/', start);
    if (path.substr(start, end - start) == "..") return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

// "$INSTALL_PATH" or "$INSTALL_PATH/<entry name>".
bool IsInsideInstallation(std::string_view target, bool allow_root) {
  if (!target.starts_with(kInstallPath)) return false;
  std::string_view rest = target.substr(kInstallPath.size());
  if (rest.empty()) return allow_root;
  return rest.front() == '/' && tarvenix::IsValidEntryName(rest.substr(1));
}

bool InsideSandbox(const std::string& source) {
  const std::string& root = TheSandbox().dir.path();
  return source.starts_with(root + "/") && !HasDotDot(source);
}

// Returns whether every pack source lies in the payload tree (so scanning
// them reads nothing else).
bool CheckDescription(const InstallerDescription& d) {
  for (const tarvenix::CodeItem& item : d.code) {
    const bool ok = item.kind == tarvenix::CodeItem::Kind::kFile
                        ? tarvenix::IsValidEntryName(item.entry)
                        : item.entry.empty() || tarvenix::IsValidEntryName(item.entry, true);
    if (!ok || item.source.empty() || item.source.front() != '/') std::abort();
  }
  for (const tarvenix::ResourceSpec& resource : d.resources) {
    if (!tarvenix::IsValidEntryName(resource.name)) std::abort();
  }
  bool inside = true;
  for (const tarvenix::PackSpec& pack : d.packs) {
    for (const tarvenix::PackItem& item : pack.items) {
      if (!IsInsideInstallation(item.target, item.kind == tarvenix::PackItem::Kind::kTree)) {
        std::abort();
      }
      if (item.source.empty() || item.source.front() != '/') std::abort();
      inside = inside && InsideSandbox(item.source);
    }
  }
  return inside;
}

void CheckErrors(const std::string& err) {
  if (err.empty()) std::abort();
  const std::string prefix = TheSandbox().description + ":";
  for (size_t start = 0; start < err.size();) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string_view line = std::string_view(err).substr(start, end - start);
    if (!line.starts_with(prefix)) std::abort();
    std::string_view rest = line.substr(prefix.size());
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0 || !rest.substr(digits).starts_with(": ")) std::abort();
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Sandbox& sandbox = TheSandbox();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string err;
  InstallerDescription partial;
  std::optional<InstallerDescription> description =
      tarvenix::ParseDescriptionText(text, sandbox.description, sandbox.defines, &err, &partial);
  if (!description) {
    CheckErrors(err);
    CheckDescription(partial);
    return 0;
  }
  if (!CheckDescription(*description)) return 0;
  std::vector<tarvenix::ScannedPack> packs;
  if (!tarvenix::ScanPacks(*description, &packs, &err)) {
    CheckErrors(err);
    return 0;
  }
  for (const tarvenix::ScannedPack& pack : packs) {
    uint64_t total = 0;
    for (const tarvenix::PackEntry& entry : pack.entries) {
      if (!IsInsideInstallation(entry.target, false) || !InsideSandbox(entry.source)) {
        std::abort();
      }
      if (!entry.is_directory) total += entry.size;
    }
    if (total != pack.total_size) std::abort();
  }
  return 0;
}

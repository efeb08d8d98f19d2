/*
 * Finds a build's version in Maven properties text, from the product archive first and the build
 * tree second. A source that fails at some step yields nullopt, which moves GetProductVersion on
 * to its next choice; the error texts gathered on the way are dropped.
 */
#include "runtime/product_version.h"

#include <optional>

#include "archive/zip_reader.h"
#include "framework/files/properties_file.h"

namespace tarvenix {
namespace {

// Properties files of a build are a few hundred bytes.
constexpr size_t kMaxPomSize = 1 << 20;

// Searching from the end keeps earlier markers: "1-RC-RC3" becomes "1-RC". Both sources pass
// through here, so they cut alike.
std::optional<std::string> VersionOf(const PropertiesFile& properties) {
  std::optional<std::string> version = properties.Get("version");
  if (!version) return std::nullopt;
  size_t rc = version->rfind("-RC");
  if (rc != std::string::npos) version->resize(rc);
  return version;
}

std::optional<std::string> FromArchive(const std::string& archive_path) {
  std::string err, text;
  std::optional<ZipReader> zip = ZipReader::Open(archive_path, &err);
  if (!zip) return std::nullopt;
  const ZipEntry* entry = zip->Find(kProductPomEntry);
  PropertiesFile properties;
  // The null test must stay first, since the read dereferences the entry.
  if (entry == nullptr || !zip->ReadToString(*entry, kMaxPomSize, &text, &err) ||
      !PropertiesFile::Parse(text, kProductPomEntry, &properties, &err)) {
    return std::nullopt;
  }
  return VersionOf(properties);
}

std::optional<std::string> FromBuildTree(const std::string& working_dir) {
  // Without the "." an empty working directory would give "/target/...", a path from the file
  // system's root.
  std::string path = (working_dir.empty() ? "." : working_dir) + "/" + kBuildPomFile;
  PropertiesFile properties;
  std::string err;
  if (!PropertiesFile::Load(path, &properties, &err)) return std::nullopt;
  return VersionOf(properties);
}

}  // namespace

std::string GetProductVersion(const std::string& archive_path, const std::string& working_dir) {
  if (std::optional<std::string> v = FromArchive(archive_path)) return *v;
  if (std::optional<std::string> v = FromBuildTree(working_dir)) return *v;
  return "0.0.0";
}

}  // namespace tarvenix

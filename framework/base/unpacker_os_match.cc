/*
 * Decides whether a list of constraints fits the system that the given properties describe. Within
 * one record all the fields that are set must match, while among records one match is enough. A
 * record with no field set therefore matches every system.
 */
#include "framework/base/unpacker_os_match.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tarvenix {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Families overlap: with "os.name" set to "Mac OS X", both "mac" and "unix" match, as "unix" only
// excludes Windows.
bool FamilyMatches(const std::string& family, const SystemProperties& properties) {
  const std::string f = Lower(family);
  if (f == "windows") return properties.IsWindows();
  if (f == "unix") return !properties.IsWindows();
  if (f == "mac" || f == "osx") return properties.IsMac();
  return false;
}

bool PropertyEquals(const SystemProperties& properties, const char* name,
                    const std::string& expected) {
  // A missing property compares as empty text, so it fails against any non-empty expectation.
  return Lower(properties.GetOr(name, "")) == Lower(expected);
}

}  // namespace

bool OsModelMatches(const OsModelRecord& model, const SystemProperties& properties) {
  if (model.family && !FamilyMatches(*model.family, properties)) return false;
  if (model.name && !PropertyEquals(properties, "os.name", *model.name)) return false;
  if (model.arch && !PropertyEquals(properties, "os.arch", *model.arch)) return false;
  if (model.version && !PropertyEquals(properties, "os.version", *model.version)) return false;
  // The prefix "1.8" accepts "1.8.0_292"; without "java.version" only an empty prefix matches.
  if (model.jre && !properties.GetOr("java.version", "").starts_with(*model.jre)) return false;
  return true;
}

bool OsConstraintsMatch(const std::vector<OsModelRecord>& constraints,
                        const SystemProperties& properties) {
  if (constraints.empty()) return true;
  return std::any_of(constraints.begin(), constraints.end(),
                     [&](const OsModelRecord& model) { return OsModelMatches(model, properties); });
}

}  // namespace tarvenix

/*
 * Looks up runtime properties in a map and derives the operating system from "os.name". A missing
 * name becomes an empty text, which none of the three system tests accepts.
 */
#include "framework/base/system_properties.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace tarvenix {
namespace {

std::string LowerOsName(const SystemProperties& p) {
  std::string name = p.GetOr("os.name", "");
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char
  // parameter.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

}  // namespace

std::optional<std::string> SystemProperties::Get(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string SystemProperties::GetOr(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

bool SystemProperties::IsWindows() const {
  return LowerOsName(*this).find("win") != std::string::npos;
}

bool SystemProperties::IsLinux() const {
  return LowerOsName(*this).find("linux") != std::string::npos;
}

bool SystemProperties::IsMac() const {
  // The whole name must fit: in "mac os x" the first ".*" takes the space and the second " x".
  static const std::regex kMac("mac.*os.*");
  return std::regex_match(LowerOsName(*this), kMac);
}

}  // namespace tarvenix

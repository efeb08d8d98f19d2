/*
 * Checks an address by its form alone and, if it passes, starts xdg-open on it without waiting.
 * OpenLink wraps this for callers that cannot act on a failure and prints the message instead.
 */
#include "panels/browser_link.h"

#include <string_view>

#include "common/file_util.h"

namespace tarvenix {
namespace {

bool IsWebAddress(std::string_view address) {
  // Blanks and control characters have no place in an address.
  for (char c : address) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and would
    // be refused as control characters.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  }
  size_t colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme;
  for (char c : address.substr(0, colon)) {
    // Only ASCII letters are lowered, independent of the locale, so "HTTPS" matches "https" below.
    scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  std::string_view rest = address.substr(colon + 1);
  if (scheme == "mailto") return !rest.empty();
  if (scheme != "http" && scheme != "https" && scheme != "ftp") return false;
  // A host must follow.
  return rest.starts_with("//") && rest.size() > 2 && rest[2] != '/';
}

}  // namespace

bool OpenInBrowser(ProcessRunner& runner, const std::string& address, std::string* err) {
  if (!IsWebAddress(address)) {
    *err = "Cannot open \"" + address + "\": not a web or mail address";
    return false;
  }
  ProcessRunner::Options options;
  options.wait = false;
  ProcessRunner::Result result = runner.Run({"xdg-open", address}, options);
  if (!result.started) {
    *err = "Cannot open \"" + address + "\" with xdg-open: " + result.error;
    return false;
  }
  return true;
}

void OpenLink(ProcessRunner* runner, const std::string& address) {
  // This text is used only for a null runner; a failing OpenInBrowser replaces it with its own
  // message.
  std::string err = "Cannot open \"" + address + "\": no way to start programs";
  if (runner == nullptr || !OpenInBrowser(*runner, address, &err)) PrintErrorLine(err);
}

}  // namespace tarvenix

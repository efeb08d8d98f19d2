#ifndef PANELS_BROWSER_LINK_H_
#define PANELS_BROWSER_LINK_H_

#include <string>

#include "framework/base/process_runner.h"

namespace tarvenix {

// Opens `address` in the desktop's web browser: `xdg-open` with the address
// as its single argument, through `runner` (no shell), not waited for.
//
// Only web and mail addresses (http, https, ftp, mailto) are handed on: the
// pages' texts go through variable substitution, and an address that began
// with "-" would be read as an option, while a file path or a file: address
// would have the desktop open (or run) a local file. False with *err naming
// the address and what is wrong, or when the program cannot be started.
bool OpenInBrowser(ProcessRunner& runner, const std::string& address, std::string* err);

// The same for a page's link: a failure goes to the error stream and the page
// stays usable. `runner` may be null (a run that starts no programs).
void OpenLink(ProcessRunner* runner, const std::string& address);

}  // namespace tarvenix

#endif  // PANELS_BROWSER_LINK_H_

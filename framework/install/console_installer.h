#ifndef FRAMEWORK_INSTALL_CONSOLE_INSTALLER_H_
#define FRAMEWORK_INSTALL_CONSOLE_INSTALLER_H_

#include <map>
#include <string>
#include <vector>

#include "framework/console/console.h"
#include "framework/install/installer_context.h"
#include "framework/install/page_sequence.h"
#include "framework/install/panel_forms.h"
#include "framework/install/panel_registry.h"

namespace tarvenix {

// The text console installation: the pages of the panel list in order, each
// through its console form. Before each page, and after each page that
// succeeded, the dynamic variables are refreshed. A page without a
// registered console form is skipped with a logged line. A page that returns
// false ends the installation: with the status it requested (0 for the user's
// quit, 4 for a failed unpacking), else as failed (1). The last line is
// "ConsoleInstaller.success" or, unless the user quit, "ConsoleInstaller.failed".
class ConsoleInstaller {
 public:
  // Everything must outlive the installer.
  ConsoleInstaller(InstallerContext& context, const PanelRegistry& registry, PageSequence& sequence,
                   Console& console)
      : context_(context), registry_(registry), sequence_(sequence), console_(console) {}

  // Interactive: every page talks with the user. Returns the exit status.
  int Run();
  // From a properties file: every page reads its answers from `properties`.
  int RunWithProperties(const std::map<std::string, std::string>& properties);
  // Writes the template of a properties file (every page's keys, sorted) to
  // `path`; 0, or 1 when it cannot be written.
  int WriteOptionsTemplate(const std::string& path);
  // Every page's keys, as the template holds them. False, with the reason on
  // the console, when a page cannot tell them.
  bool CollectOptions(OptionsTemplate* keys);

 private:
  template <typename RunPage>
  int RunPages(RunPage run_page);
  int Finish(const RunOutcome& outcome);

  InstallerContext& context_;
  const PanelRegistry& registry_;
  PageSequence& sequence_;
  Console& console_;
};

// Properties text of `entries` (key=value lines, keys and values escaped as
// a Java runtime writes them), for templates.
std::string FormatJavaProperties(const std::map<std::string, std::string>& entries);

// The options template: each key under a comment line saying what it is and
// its default, which is also the key's value, so that the template as written
// installs as a user taking every offered answer would.
std::string FormatOptionsTemplate(const OptionsTemplate& keys);

// The warning about keys of the options file `file` that no page reads (a
// typo leaves its page without an answer, so the user must learn which key
// was meant); empty when every key is read.
std::string UnreadOptionsWarning(const std::string& file, const std::vector<std::string>& keys,
                                 const OptionsTemplate& read);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_CONSOLE_INSTALLER_H_

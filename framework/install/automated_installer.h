#ifndef FRAMEWORK_INSTALL_AUTOMATED_INSTALLER_H_
#define FRAMEWORK_INSTALL_AUTOMATED_INSTALLER_H_

#include <map>
#include <string>

#include <pugixml.hpp>

#include "framework/install/installer_context.h"
#include "framework/install/page_sequence.h"
#include "framework/install/panel_registry.h"
#include "framework/install/unpack_step.h"

namespace tarvenix {

// The unattended installation: replays an answer file. Prints
// "AutomatedInstaller.start" first; then, for each page of the panel list
// with a registered unattended form (the others are skipped with a logged
// line), hands the overrides to ProcessOptions and the page's element of the
// answer file to RunAutomated. The dynamic variables are refreshed before
// each page and after each page that succeeded. An answer file without an
// element for a page that has a form fails the run: a replay must not do
// what no one recorded. The last line is "AutomatedInstaller.success" or
// "AutomatedInstaller.failed"; errors go to the error stream.
class AutomatedInstaller {
 public:
  AutomatedInstaller(InstallerContext& context, const PanelRegistry& registry,
                     PageSequence& sequence, LinePrinter out, LinePrinter err)
      : context_(context),
        registry_(registry),
        sequence_(sequence),
        out_(std::move(out)),
        err_(std::move(err)) {}

  // Returns the exit status.
  int Run(const pugi::xml_document& answers, const std::map<std::string, std::string>& overrides);

 private:
  int Finish(const RunOutcome& outcome);

  InstallerContext& context_;
  const PanelRegistry& registry_;
  PageSequence& sequence_;
  LinePrinter out_;
  LinePrinter err_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_AUTOMATED_INSTALLER_H_

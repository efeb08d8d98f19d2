#ifndef FRAMEWORK_PAGE_SEQUENCE_H_
#define FRAMEWORK_PAGE_SEQUENCE_H_

#include <string>

#include "archive/panel_record.h"
#include "framework/base/dynamic_variables.h"
#include "framework/install/installer_context.h"

namespace tarvenix {

// What every installer mode does around its pages: which pages of the panel
// list take part, and the refresh of the dynamic variables at each switch
// from one page to another and at each validation.
class PageSequence {
 public:
  // `context`, `dynamic` and `conditions` must outlive the sequence.
  PageSequence(InstallerContext& context, DynamicVariables& dynamic, ConditionEvaluator conditions);

  // Whether the page takes part on this system: its osConstraints match and
  // its condition (if any) holds. A condition that cannot be decided is an
  // error.
  bool Applies(const PanelRecord& panel, bool* applies, std::string* err) const;
  // Refreshes the dynamic variables.
  bool Refresh(std::string* err);

 private:
  InstallerContext& context_;
  DynamicVariables& dynamic_;
  ConditionEvaluator conditions_;
};

// The installer's end, as the drivers report it.
struct RunOutcome {
  int status = 0;
  std::string message;  // printed before the driver's last line; may be empty
  // A page or listener stopped the run. With status 0 that is the user's own
  // cancel: its message is the last word, there is no success line.
  bool stopped = false;
};

// The outcome after a page or listener refused to go on (stopped): the status
// and message it requested, or failure (1) when it requested none.
RunOutcome OutcomeOfRefusal(const ExitRequest& exit);

}  // namespace tarvenix

#endif  // FRAMEWORK_PAGE_SEQUENCE_H_

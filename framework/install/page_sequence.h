#ifndef FRAMEWORK_INSTALL_PAGE_SEQUENCE_H_
#define FRAMEWORK_INSTALL_PAGE_SEQUENCE_H_

#include <functional>
#include <memory>
#include <string>

#include "archive/panel_record.h"
#include "framework/base/dynamic_variables.h"
#include "framework/install/installer_context.h"
#include "framework/install/panel_registry.h"

namespace tarvenix {

// What a driver asks for once a page has had its turn.
enum class PageStep {
  kNext,  // the page passed: on to the next one
  kBack,  // back to the page shown before this one
  kStop,  // the run ends here; the driver knows why
};

// How a walk over the pages ended.
enum class WalkEnd {
  kLastPagePassed,
  kStopped,  // a page's step said kStop
  kFailed,   // a condition could not be decided or the refresh failed
};

// A page that takes part, with its registered form of the kind walked
// (GraphicalForm, ConsolePanel, PanelAutomation).
template <typename Form>
struct PageForm {
  const PanelRecord& panel;
  const std::string& form_name;  // the registered class that matched
  const std::function<std::unique_ptr<Form>(InstallerContext&, const PanelRecord&)>& make;
};

template <typename Form>
using PageVisitor = std::function<PageStep(const PageForm<Form>&)>;

// What every installer mode does around its pages: which pages of the panel
// list take part, and the refresh of the dynamic variables at each switch
// from one page to another and at each validation.
class PageSequence {
 public:
  // `context`, `dynamic` and `conditions` must outlive the sequence.
  PageSequence(InstallerContext& context, DynamicVariables& dynamic, ConditionEvaluator conditions);

  // Walks the panel list. Before each page the sequence decides whether it
  // takes part and refreshes the dynamic variables; a page that does not
  // take part, or that has no registered form of kind Form, is passed over
  // with a logged line. Every other page goes to `visit`, whose step decides
  // what follows: kNext refreshes the variables and moves on; kBack returns
  // to the page shown before (this one again when there is none), which is
  // checked afresh like any page arrived at; kStop ends the walk. kFailed
  // comes with *err.
  template <typename Form>
  WalkEnd Walk(const PanelRegistry& registry, const PageVisitor<Form>& visit, std::string* err);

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

// The outcome once the last page passed, ending the run as the user's Done
// would: a stop asked from outside meanwhile ends it as cancelled unpacking;
// otherwise the uninstaller is written and what was installed is kept.
RunOutcome OutcomeAfterLastPage(InstallerContext& context);

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_PAGE_SEQUENCE_H_

/*
 * Drives an installer run page by page and turns the way it ended into an exit status. Walk
 * filters each panel through Applies and Refresh, looks up its form through FormKind, and lets the
 * visitor's step choose the next index. The three kinds of form share this one loop and differ
 * only in their FormKind specialisation. Pages work on the same context, so variables set by one
 * page can affect whether a later one applies. OutcomeOfRefusal serves a stopped run,
 * OutcomeAfterLastPage one that passed its last page.
 */
#include "framework/install/page_sequence.h"

#include <vector>

#include "framework/base/unpacker_os_match.h"
#include "framework/install/installation_end.h"
#include "framework/install/installation_rollback.h"
#include "framework/install/panel_forms.h"

namespace tarvenix {
namespace {

// The registry's lookup and the word the log uses, per kind of form.
template <typename Form>
struct FormKind;

// The primary template has no definition, so walking a kind of form without a specialisation here
// fails to compile.
template <>
struct FormKind<ConsolePanel> {
  static constexpr const char* kName = "console";
  static const PanelRegistry::ConsoleFactory* Find(const PanelRegistry& registry,
                                                   const std::string& panel_class,
                                                   std::string* found) {
    return registry.FindConsole(panel_class, found);
  }
};

template <>
struct FormKind<PanelAutomation> {
  static constexpr const char* kName = "unattended";
  static const PanelRegistry::AutomationFactory* Find(const PanelRegistry& registry,
                                                      const std::string& panel_class,
                                                      std::string* found) {
    return registry.FindAutomation(panel_class, found);
  }
};

template <>
struct FormKind<GraphicalForm> {
  static constexpr const char* kName = "graphical";
  static const PanelRegistry::GraphicalFactory* Find(const PanelRegistry& registry,
                                                     const std::string& panel_class,
                                                     std::string* found) {
    return registry.FindGraphical(panel_class, found);
  }
};

}  // namespace

PageSequence::PageSequence(InstallerContext& context, DynamicVariables& dynamic,
                           ConditionEvaluator conditions)
    : context_(context), dynamic_(dynamic), conditions_(std::move(conditions)) {}

// An empty panel list ends at once as kLastPagePassed. The list is read by reference and by index
// throughout, so it must not change while a walk is under way.
template <typename Form>
WalkEnd PageSequence::Walk(const PanelRegistry& registry, const PageVisitor<Form>& visit,
                           std::string* err) {
  const std::vector<PanelRecord>& panels = context_.data->panels;
  // Holds only indexes of pages left with kNext. With pages 0, 1 and 2 where 1 was skipped, it is
  // [0] at page 2, so kBack goes to 0 and not to 1.
  std::vector<size_t> shown;  // the pages passed, for going back
  for (size_t index = 0; index < panels.size();) {
    const PanelRecord& panel = panels[index];
    const std::string panel_class = panel.class_name.value_or("");
    bool applies = false;
    // The condition is decided before this refresh, so it sees the variables as the previous
    // refresh left them. Both calls fill *err on failure.
    if (!Applies(panel, &applies, err) || !Refresh(err)) return WalkEnd::kFailed;
    if (!applies) {
      context_.logger->Fine("Panel " + panel_class + " does not apply here; skipped");
      ++index;
      continue;
    }
    std::string form_name;
    const auto* make = FormKind<Form>::Find(registry, panel_class, &form_name);
    if (make == nullptr) {
      context_.logger->Info(std::string("No ") + FormKind<Form>::kName + " form for panel " +
                            panel_class + "; page skipped");
      ++index;
      continue;
    }
    // PageForm holds references to the panel, to the local form_name and to the registry's
    // factory. The name dies with this turn of the loop, so a visitor must copy it to keep it.
    switch (visit(PageForm<Form>{panel, form_name, *make})) {
      case PageStep::kStop:
        return WalkEnd::kStopped;
      case PageStep::kBack:
        // With nothing to go back to, index stays put and the same page is checked and visited
        // again. Popping the entry keeps a page from being listed twice once it is passed again.
        if (!shown.empty()) {
          index = shown.back();
          shown.pop_back();
        }
        break;
      case PageStep::kNext:
        // Brings the variables up to date with what the page changed before the next panel's
        // condition is decided.
        if (!Refresh(err)) return WalkEnd::kFailed;
        shown.push_back(index);
        ++index;
        break;
    }
  }
  return WalkEnd::kLastPagePassed;
}

// Walk is defined in this source file, so other files can link only to the kinds instantiated
// here. A new kind needs both a FormKind specialisation and a line here.
template WalkEnd PageSequence::Walk<ConsolePanel>(const PanelRegistry&,
                                                  const PageVisitor<ConsolePanel>&, std::string*);
template WalkEnd PageSequence::Walk<GraphicalForm>(const PanelRegistry&,
                                                   const PageVisitor<GraphicalForm>&, std::string*);
template WalkEnd PageSequence::Walk<PanelAutomation>(const PanelRegistry&,
                                                     const PageVisitor<PanelAutomation>&,
                                                     std::string*);

bool PageSequence::Applies(const PanelRecord& panel, bool* applies, std::string* err) const {
  *applies = OsConstraintsMatch(panel.os_constraints, context_.data->properties);
  // The condition is not evaluated on a system the panel is not meant for, so an undecidable one
  // does no harm there.
  if (!*applies || !panel.condition) return true;
  std::string why;
  // An empty evaluator counts as undecided, which makes any panel with a condition an error.
  // *applies is still true at that point, so callers must test the return value first.
  std::optional<bool> holds = conditions_ ? conditions_(*panel.condition, &why) : std::nullopt;
  if (!holds) {
    *err = "Cannot decide the condition of panel " + panel.panel_id.value_or("") + ": " +
           (why.empty() ? "no conditions" : why);
    return false;
  }
  *applies = *holds;
  return true;
}

bool PageSequence::Refresh(std::string* err) {
  return dynamic_.Refresh(context_.data->variables, *context_.logger, err);
}

RunOutcome OutcomeOfRefusal(const ExitRequest& exit) {
  if (std::optional<int> status = exit.status()) return {*status, exit.message(), true};
  return {kExitFailed, "", true};
}

// The stop request is tested first, so a cancelled run neither ends the installation nor commits.
// Commit comes last: when EndInstallation fails, the rollback is still uncommitted.
RunOutcome OutcomeAfterLastPage(InstallerContext& context) {
  if (StopRequested(context)) return {kExitUnpacking, "", true};
  std::string err;
  if (!EndInstallation(*context.data, WritingFileSystem(context), &err))
    return {kExitFailed, err, false};
  if (context.rollback != nullptr) context.rollback->Commit();
  return {kExitDone, "", false};
}

}  // namespace tarvenix

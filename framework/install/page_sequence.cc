#include "framework/install/page_sequence.h"

#include "framework/base/unpacker_os_match.h"

namespace tarvenix {

PageSequence::PageSequence(InstallerContext& context, DynamicVariables& dynamic,
                           ConditionEvaluator conditions)
    : context_(context), dynamic_(dynamic), conditions_(std::move(conditions)) {}

bool PageSequence::Applies(const PanelRecord& panel, bool* applies, std::string* err) const {
  *applies = OsConstraintsMatch(panel.os_constraints, context_.data->properties);
  if (!*applies || !panel.condition) return true;
  std::string why;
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

}  // namespace tarvenix

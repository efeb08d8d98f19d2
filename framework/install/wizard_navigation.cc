/*
 * Decides which wizard buttons work and what a move does to the current page. EnterPage resets the
 * button locks and the quit rule for each page, while the travel direction and the block flags
 * outlive it, so a skip on a new page still knows which way the user was going.
 */
#include "framework/install/wizard_navigation.h"

namespace tarvenix {

void WizardNavigation::EnterPage(ConfirmQuitType confirm_quit, bool has_previous, bool is_last) {
  confirm_quit_ = confirm_quit;
  has_previous_ = has_previous;
  previous_ = has_previous;
  next_ = !is_last;
}

WizardNavigation::Buttons WizardNavigation::buttons() const {
  if (blocked()) return {};
  return {previous_, next_, true};
}

bool WizardNavigation::QuitAsks(bool can_close) const {
  switch (confirm_quit_) {
    case ConfirmQuitType::kConfirm:
      return true;
    case ConfirmQuitType::kSilent:
      return false;
    case ConfirmQuitType::kDynamic:
      break;
  }
  return !can_close && (next_ || previous_);
}

std::optional<PageStep> WizardNavigation::Go(Move move, NavigablePage& page) {
  switch (move) {
    case Move::kNext:
      // IsValidated comes last because it may show the user a message, which must not happen for a
      // button that is not usable.
      if (blocked() || !next_ || !page.IsValidated()) return std::nullopt;
      page.SaveData();
      page.Record();
      forward_ = true;
      return PageStep::kNext;
    case Move::kPrevious:
      if (blocked() || !previous_) return std::nullopt;
      page.SaveData();
      forward_ = false;
      return PageStep::kBack;
    case Move::kSkip:
      if (forward_ || !has_previous_) {
        page.Record();
        forward_ = true;
        return PageStep::kNext;
      }
      return PageStep::kBack;
  }
  return std::nullopt;
}

}  // namespace tarvenix

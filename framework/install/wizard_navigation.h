#ifndef FRAMEWORK_INSTALL_WIZARD_NAVIGATION_H_
#define FRAMEWORK_INSTALL_WIZARD_NAVIGATION_H_

#include <optional>

#include "archive/panel_record.h"
#include "framework/install/page_sequence.h"

namespace tarvenix {

// What the wizard's navigation needs of the page on show.
class NavigablePage {
 public:
  virtual ~NavigablePage() = default;
  // False keeps the page; the page has told the user why.
  virtual bool IsValidated() = 0;
  virtual void SaveData() = 0;
  // Writes the page's element of the answer record (an empty one when the
  // page has nothing to record).
  virtual void Record() = 0;
};

// The wizard frame's decisions, apart from its widgets: which navigation
// buttons work, whether Quit asks first, which way a skipped page is passed
// and what Next, Previous and a skip do to the page, in which order.
//
// Next:     only while enabled and input is not blocked; IsValidated (false:
//           the page stays, nothing saved or recorded), SaveData, Record.
// Previous: only while enabled and input is not blocked; SaveData without
//           validation, nothing recorded (the page is not passed).
// Skip:     (asked by the page itself, so never held back by a block) in the direction of the last
// move (forward at the start): forward
//           the page is passed unvalidated and unsaved but recorded, so that
//           a replay meets every page this run passed; backward it is left
//           untouched. Backward with no page before it turns forward, since
//           there is nowhere to go back to.
class WizardNavigation {
 public:
  enum class Move { kNext, kPrevious, kSkip };

  struct Buttons {
    bool previous = false;
    bool next = false;
    bool quit = false;
    bool operator==(const Buttons&) const = default;
  };

  // A page is shown: Previous works when a page was shown before it, Next
  // unless it is the last page; Quit asks as its record says. The page may
  // then lock or unlock either button.
  void EnterPage(ConfirmQuitType confirm_quit, bool has_previous, bool is_last);

  void LockNext() { next_ = false; }
  void UnlockNext() { next_ = true; }
  void LockPrevious() { previous_ = false; }
  void UnlockPrevious() { previous_ = true; }
  // While blocked no button works, Quit and the window's close included.
  void Block() { blocked_ = true; }
  void Release() { blocked_ = false; }
  // The unpacker runs from StartUnpacking to EndUnpacking and input stays
  // blocked all that time, whatever the page blocks or releases meanwhile: a
  // page releases at its stop event, while the worker may still ask the user
  // about the result.
  void StartUnpacking() { unpacking_ = true; }
  void EndUnpacking() { unpacking_ = false; }
  bool unpacking() const { return unpacking_; }
  bool blocked() const { return blocked_ || unpacking_; }

  // The buttons as the user can use them now.
  Buttons buttons() const;

  // Whether quitting now needs the user's confirmation: CONFIRM always,
  // SILENT never, DYNAMIC only while the run may not close yet and Next or
  // Previous is enabled (a page that locked both, like a failed
  // installation, lets the user leave at once).
  bool QuitAsks(bool can_close) const;
  // Whether Quit (the button, the window's close, Escape) is taken at all.
  bool QuitAllowed() const { return !blocked(); }

  // Performs `move` on `page`. The step the walk takes, or nothing when the
  // page stays (the button is not usable, or the page refused Next).
  std::optional<PageStep> Go(Move move, NavigablePage& page);

  // Forward until a Previous (or a skip backward) moved back.
  bool forward() const { return forward_; }

 private:
  bool previous_ = false;
  bool next_ = false;
  bool has_previous_ = false;
  bool blocked_ = false;
  bool unpacking_ = false;
  bool forward_ = true;
  ConfirmQuitType confirm_quit_ = ConfirmQuitType::kDynamic;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_WIZARD_NAVIGATION_H_

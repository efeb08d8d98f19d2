#ifndef FRAMEWORK_GUI_WIZARD_FRAME_H_
#define FRAMEWORK_GUI_WIZARD_FRAME_H_

#include <string>

#include <gtk/gtk.h>

#include "framework/console/prompt.h"
#include "framework/unpack/progress_listener.h"

namespace tarvenix {

// What a graphical page may ask of the installer frame. Every call is made
// on the UI thread.
class WizardFrame {
 public:
  virtual ~WizardFrame() = default;

  virtual void LockNext() = 0;
  virtual void UnlockNext() = 0;
  virtual void LockPrevious() = 0;
  virtual void UnlockPrevious() = 0;
  // Wait cursor and no input to the window until ReleaseInput.
  virtual void BlockInput() = 0;
  virtual void ReleaseInput() = 0;
  // From Activate: the page is passed over in the direction of travel.
  virtual void SkipPage() = 0;
  // Renames Quit (the finish page's "Done") and gives it an icon of the icon
  // map (empty: none).
  virtual void SetQuitButton(const std::string& text, const std::string& icon_id) = 0;
  // Quit as the Quit button does: asks first unless closing is allowed.
  virtual void Exit() = 0;
  // Starts the unpacker on a worker thread; `progress` receives its events
  // on that thread and must hand visible changes to the UI thread
  // (RunOnUiThread). The frame ends the run as failed or succeeded from the
  // unpacker's result.
  virtual void Install(ProgressListener& progress) = 0;
  // Clicks the default button (Next) when it is enabled.
  virtual void ActivateDefaultButton() = 0;

  // The frame's window, for dialogs placed over it.
  virtual GtkWindow* window() = 0;
  // The frame's logical width (GUIPrefs), for pages that fit text to it.
  virtual int width() const = 0;
  // Modal dialogs over the frame.
  virtual Prompt& prompt() = 0;
  // An icon of the icon map at its own size; null when it is not there.
  virtual GdkPixbuf* Icon(const std::string& icon_id) = 0;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_WIZARD_FRAME_H_

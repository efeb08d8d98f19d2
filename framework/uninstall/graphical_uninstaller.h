#ifndef FRAMEWORK_UNINSTALL_GRAPHICAL_UNINSTALLER_H_
#define FRAMEWORK_UNINSTALL_GRAPHICAL_UNINSTALLER_H_

#include <functional>
#include <string>
#include <vector>

#include "archive/message_table.h"
#include "framework/uninstall/uninstaller_ui.h"
#include "framework/unpack/progress_listener.h"

namespace tarvenix {

// What the uninstaller's window shows and does for one run.
struct GraphicalUninstallRun {
  const MessageTable* messages = nullptr;  // the uninstaller's texts ("uninstaller.*")
  std::string install_path;                // shown under the question
  // With -f nobody is asked: the deletion starts as soon as the window shows.
  bool ask = true;
  // Reads an entry of the uninstaller archive (the window icon of the
  // listeners); false with *err when there is none.
  std::function<bool(const std::string& entry, std::string* bytes, std::string* err)> read_entry;
  // The deletion, on a worker thread. True with the lines of its report
  // (what was refused, kept or left behind; empty when nothing was); false
  // with *err when it stopped.
  std::function<bool(ProgressListener& progress, std::vector<std::string>* report,
                     std::string* err)>
      deletion;
};

// The graphical form of the uninstaller, implemented in the graphical module
// (framework/gui/gtk_uninstaller.*). Call on the UI thread, the one that
// opened the display.
class GraphicalUninstaller {
 public:
  enum class Outcome {
    kCancelled,  // the user closed the window before anything was deleted
    kFinished,   // the deletion ran; the user closed the window on its report
    kStopped,    // the deletion stopped (a listener ended it): *err of Run
  };

  virtual ~GraphicalUninstaller() = default;

  // The UI thread as listeners reach it. Its FindWindow gives the window from
  // the moment it shows until Run returns. A task that throws shows its error
  // in an "Exception" box, and the caller goes on.
  virtual UninstallerUi& ui() = 0;

  // Shows the window: the question whether to uninstall (unless run.ask is
  // false), then the progress of the deletion, then its report; returns
  // once the user closed it. The window cannot be closed while the deletion
  // runs. Every task the deletion queued has run when it returns.
  virtual Outcome Run(const GraphicalUninstallRun& run, std::string* err) = 0;

  // Tasks still queued never run after this: the listeners they refer to are
  // going.
  virtual void DropQueuedTasks() = 0;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNINSTALL_GRAPHICAL_UNINSTALLER_H_

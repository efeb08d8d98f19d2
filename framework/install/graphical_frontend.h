#ifndef FRAMEWORK_INSTALL_GRAPHICAL_FRONTEND_H_
#define FRAMEWORK_INSTALL_GRAPHICAL_FRONTEND_H_

#include <memory>
#include <string>

#include "framework/base/hand_over.h"
#include "framework/base/ui_style.h"
#include "framework/console/prompt.h"
#include "framework/install/installer_context.h"
#include "framework/install/page_sequence.h"
#include "framework/install/panel_registry.h"

namespace tarvenix {

class GraphicalUninstaller;  // framework/uninstall/graphical_uninstaller.h

// The graphical mode, as the framework sees it. Its implementation lives in
// the graphical module (build/bin/tarvenix-graphical.so, carried in the
// archive beside the engine), the only code that links the toolkit: console,
// unattended and properties runs never load it. The module resolves the
// framework's and the pages' functions against the engine that loaded it, so
// there is one logger, one set of variables and one signal handler.
class GraphicalFrontend {
 public:
  virtual ~GraphicalFrontend() = default;

  // Dialogs: usable before the frame exists (the lock-file question, the
  // start-up error boxes) and over it once it does. Safe to call from the
  // unpacking thread: the question is asked on the UI thread while the
  // caller waits.
  virtual Prompt& prompt() = 0;
  virtual UiStyle& ui_style() = 0;

  // The wizard: builds every graphical page, then walks them in the frame
  // until Done or Quit. Returns the process's exit status (0 done or
  // cancelled, 1 failed, 4 unpacking failed or cancelled).
  virtual int RunWizard(InstallerContext& context, const PanelRegistry& pages,
                        PageSequence& sequence) = 0;

  // The uninstaller's window, not yet shown. Its boxes come through prompt(),
  // over the window once it shows.
  virtual std::unique_ptr<GraphicalUninstaller> OpenUninstaller() = 0;
};

// The name of the module, beside the engine and as the archive entry
// "com/izforge/izpack/core/native/" + kGraphicalModuleName.
inline constexpr const char* kGraphicalModuleName = "tarvenix-graphical.so";

// Opens the graphical mode: a display must be named in the environment, the
// module must load (found beside the running engine, else taken out of the
// installer archive into the engine's own directory) and the toolkit must
// open the display. Null with *reason (one line, for the user) otherwise.
std::unique_ptr<GraphicalFrontend> OpenGraphicalFrontend(const HandOver& hand_over,
                                                         std::string* reason);

// What the module exports, resolved by OpenGraphicalFrontend with dlsym.
// Returns null with *reason when the display cannot be opened.
using GraphicalFrontendEntry = GraphicalFrontend* (*)(const HandOver& hand_over,
                                                      std::string* reason);
inline constexpr const char* kGraphicalFrontendEntryName = "tarvenix_open_graphical_frontend";

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_GRAPHICAL_FRONTEND_H_

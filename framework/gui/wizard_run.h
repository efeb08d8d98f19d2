#ifndef FRAMEWORK_GUI_WIZARD_RUN_H_
#define FRAMEWORK_GUI_WIZARD_RUN_H_

#include "framework/gui/gtk_prompt.h"
#include "framework/install/installer_context.h"
#include "framework/install/page_sequence.h"
#include "framework/install/panel_registry.h"

namespace tarvenix {

// The graphical installation: every graphical page of the panel list is
// built first, then the pages are walked in the wizard frame until Done or
// Quit. Next records each page passed into context.answers as the console
// installation does; questions of the run (the unpacker's too) go through
// `prompt` over the frame. Returns the exit status: 0 done or cancelled by
// the user, 1 failed, 4 unpacking failed or stopped (what it wrote is taken
// back).
int RunGtkWizard(InstallerContext& context, const PanelRegistry& registry, PageSequence& sequence,
                 GtkPrompt& prompt);

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_WIZARD_RUN_H_

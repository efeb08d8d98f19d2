#ifndef FRAMEWORK_GUI_GTK_FRONTEND_H_
#define FRAMEWORK_GUI_GTK_FRONTEND_H_

#include <memory>
#include <string>

#include "framework/base/hand_over.h"
#include "framework/install/graphical_frontend.h"

namespace tarvenix {

// Opens the display with GTK 3 (GDK_SCALE and the desktop's settings
// honoured). Null with *reason when no display can be opened.
std::unique_ptr<GraphicalFrontend> OpenGtkFrontend(const HandOver& hand_over, std::string* reason);

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_GTK_FRONTEND_H_

#ifndef RUNTIME_MAIN_ENTRY_H_
#define RUNTIME_MAIN_ENTRY_H_

#include "framework/base/system_properties.h"

namespace tarvenix {

// The maker's alternative entry only prepared the console library before
// handing the same arguments to the framework: on Windows it switched the
// library's terminal handling off ("none"). The engine is always started
// through the framework's own entry, so all that remains of it is that
// setting: whether the console may drive the terminal (line editing,
// completion). Everywhere but Windows it may.
bool ConsoleLineEditingAllowed(const SystemProperties& properties);

}  // namespace tarvenix

#endif  // RUNTIME_MAIN_ENTRY_H_

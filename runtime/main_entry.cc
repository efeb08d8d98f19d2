/*
 * Answers from the given properties alone, not from the platform the code was built for.
 */
#include "runtime/main_entry.h"

namespace tarvenix {

bool ConsoleLineEditingAllowed(const SystemProperties& properties) {
  return !properties.IsWindows();
}

}  // namespace tarvenix

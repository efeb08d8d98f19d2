#ifndef COMPILER_ENGINE_FORMS_H_
#define COMPILER_ENGINE_FORMS_H_

#include <string>
#include <vector>

#include "compiler/installer_description.h"

namespace tarvenix {

// The pages and listeners of `description` that the engine built with this
// compiler has no implementation for, one "FILE:LINE: what is missing" line
// each, in description order; empty when it has them all. A page needs both
// its console and its unattended form. A listener limited by <os> to other
// systems than Linux is never made by the engine and is not checked.
//
// Without this check such an installer would run to its end with status 0,
// skipping the pages and listeners it cannot make.
std::vector<std::string> MissingEngineForms(const InstallerDescription& description);

}  // namespace tarvenix

#endif  // COMPILER_ENGINE_FORMS_H_

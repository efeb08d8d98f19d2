#ifndef EXAMPLES_TARVENIX_UTILITY_PACKS_PLAN_H_
#define EXAMPLES_TARVENIX_UTILITY_PACKS_PLAN_H_

#include <string>

#include "examples/tarvenix/pack_builder.h"
#include "examples/tarvenix/payload_plan.h"

namespace tarvenix {

// The pack "Additional utilities": the pack-creation tool PackComposer with its
// libraries, documentation, schemas and example files under utilities/PackComposer/.
// 23 files and 12 directories at both scales; 18,016,003 bytes at full scale.
bool PlanPackComposerPack(const PlanContext& context, PackPlan* pack, std::string* err);

// The pack "Additional specific utilities": the trusted-package tool SealKit for Linux
// under utilities/SealKit/, with its graphical program bin/SealKitGui, its command-line
// program bin/SealKitCli and bin/Utilities/Linux/imgtool, libraries, templates, keys and
// documents. 81 files and 12 directories at both scales; 181,816,449 bytes at full scale.
bool PlanSealKitPack(const PlanContext& context, PackPlan* pack, std::string* err);

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_UTILITY_PACKS_PLAN_H_

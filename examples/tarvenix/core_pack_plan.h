#ifndef EXAMPLES_TARVENIX_CORE_PACK_PLAN_H_
#define EXAMPLES_TARVENIX_CORE_PACK_PLAN_H_

#include <string>

#include "examples/tarvenix/pack_builder.h"
#include "examples/tarvenix/payload_plan.h"

namespace tarvenix {

// The pack Core: the product file, the plug-ins, the databases and the uninstaller's
// files. At full scale 10,425 files and 224 directories totalling 801,107,997 bytes, the
// databases taking whatever the inputs leave; "db/mcu" holds 6,489 entries, "db/templates"
// 2,241, "db/plugins" 1,456, "db/contextual" 382, "db/packageViews" 7 and
// "db/extra_templates" 3, counting files and directories below each.
bool PlanCorePack(const PlanContext& context, PackPlan* pack, std::string* err);

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_CORE_PACK_PLAN_H_

#ifndef PANELS_FINISH_ANSWER_FILE_H_
#define PANELS_FINISH_ANSWER_FILE_H_

#include <string>

#include "archive/panel_record.h"
#include "framework/install/installer_context.h"

namespace tarvenix {

// Saves the record of the pages passed (the context's answers) at `path`,
// the finish page `panel` included: the page is passed once it offers the
// file, and a replay must find its element, since the page has an
// unattended form. False with *err naming the file, or saying that the run
// keeps no record.
bool SaveFinishAnswerFile(InstallerContext& context, const PanelRecord& panel,
                          const std::string& path, std::string* err);

}  // namespace tarvenix

#endif  // PANELS_FINISH_ANSWER_FILE_H_

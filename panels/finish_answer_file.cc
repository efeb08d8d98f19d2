/*
 * Adds the finish page to the run's record and only then saves it, so that the file contains the
 * page's own element; a run without a record fails before anything is written.
 */
#include "panels/finish_answer_file.h"

#include "framework/files/answer_file.h"

namespace tarvenix {

bool SaveFinishAnswerFile(InstallerContext& context, const PanelRecord& panel,
                          const std::string& path, std::string* err) {
  if (context.answers == nullptr) {
    *err = "no record of the pages passed";
    return false;
  }
  context.answers->AddPanel(panel.class_name.value_or(""), panel.panel_id.value_or(""));
  return context.answers->Save(path, err);
}

}  // namespace tarvenix

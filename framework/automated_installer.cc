/*
 * Runs an installation without a user, taking each page's answers from a parsed answer file. Run
 * walks the panels in order, skips those that do not apply or have no unattended form, and lets
 * the others act on the shared install data. Each way out of Run goes through Finish, which
 * reports the result and turns it into the exit status.
 */
#include "framework/automated_installer.h"

#include <memory>

#include "framework/answer_file.h"
#include "framework/installation_end.h"
#include "framework/installation_rollback.h"

namespace tarvenix {

int AutomatedInstaller::Finish(const RunOutcome& outcome) {
  const MessageTable& messages = context_.data->messages;
  if (!outcome.message.empty()) err_(outcome.message);
  // The status returned here, not the one in outcome, picks the closing message and becomes the
  // exit status.
  const int status = EndUnfinishedInstallation(context_, outcome.status, err_);
  // A requested stop that ends as done prints neither the success nor the failure line.
  if (status == kExitDone && outcome.stopped) return status;
  out_(messages.Get(status == kExitDone ? "AutomatedInstaller.success"
                                        : "AutomatedInstaller.failed"));
  return status;
}

int AutomatedInstaller::Run(const pugi::xml_document& answers,
                            const std::map<std::string, std::string>& overrides) {
  InstallData& data = *context_.data;
  out_(data.messages.Get("AutomatedInstaller.start"));
  for (const PanelRecord& panel : data.panels) {
    const std::string panel_class = panel.class_name.value_or("");
    const std::string panel_id = panel.panel_id.value_or("");
    std::string err;
    bool applies = false;
    // A failed Applies skips Refresh, so err keeps the first reason. Refresh also runs for pages
    // that are then skipped.
    if (!sequence_.Applies(panel, &applies, &err) || !sequence_.Refresh(&err)) {
      return Finish({kExitFailed, err, false});
    }
    if (!applies) {
      context_.logger->Fine("Panel " + panel_class + " does not apply here; skipped");
      continue;
    }
    std::string form_name;
    const PanelRegistry::AutomationFactory* factory =
        registry_.FindAutomation(panel_class, &form_name);
    // This comes before the answer lookup, so a page without a form needs no element in the answer
    // file.
    if (factory == nullptr) {
      context_.logger->Info("No unattended form for panel " + panel_class + "; page skipped");
      continue;
    }
    pugi::xml_node element = FindPanelAnswer(answers, panel_class, panel_id);
    if (!element) {
      return Finish({kExitFailed,
                     "The answer file has no element <" + panel_class + " id=\"" + panel_id + "\">",
                     false});
    }
    context_.logger->Fine("Unattended page " + form_name);
    std::unique_ptr<PanelAutomation> page = (*factory)(context_, panel);
    if (!page) return Finish({kExitFailed, "Cannot make the unattended form " + form_name, false});
    page->ProcessOptions(data, overrides);
    if (!page->RunAutomated(data, element, &err)) {
      // The message from the refusal comes first, then the page's own error, then a general text,
      // so a failure is never reported blank.
      RunOutcome outcome = OutcomeOfRefusal(*context_.exit);
      if (outcome.message.empty()) outcome.message = err;
      if (outcome.message.empty()) outcome.message = "Panel " + panel_id + " failed";
      return Finish(outcome);
    }
    if (StopRequested(context_)) return Finish({kExitUnpacking, "", true});
    if (!sequence_.Refresh(&err)) return Finish({kExitFailed, err, false});
  }
  // The last page passed: the run ends as the user's Done would end it.
  std::string err;
  // Skipped pages bypass the check inside the loop, so a stop requested since then is caught here,
  // before the installation is ended.
  if (StopRequested(context_)) return Finish({kExitUnpacking, "", true});
  if (!EndInstallation(*context_.data, WritingFileSystem(context_), &err))
    return Finish({kExitFailed, err, false});
  // Commit comes only after EndInstallation succeeded; a failure above reaches Finish with the
  // rollback uncommitted.
  if (context_.rollback != nullptr) context_.rollback->Commit();
  return Finish({kExitDone, "", false});
}

}  // namespace tarvenix

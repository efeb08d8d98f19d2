/*
 * Runs an installation without a user, taking the answers from an answer file. Run walks the
 * panels that have an unattended form, finds the answer element of the panel at hand and lets its
 * page act on it. A PageStep cannot carry a reason, so the callback leaves it in `refused` before
 * stopping the walk. Finish turns the outcome into the closing message and exit status.
 */
#include "framework/install/automated_installer.h"

#include <memory>

#include "framework/files/answer_file.h"
#include "framework/install/installation_end.h"

namespace tarvenix {

int AutomatedInstaller::Finish(const RunOutcome& outcome) {
  const MessageTable& messages = context_.data->messages;
  if (!outcome.message.empty()) err_(outcome.message);
  // The closing message follows the status returned here, not the one passed in.
  const int status = EndUnfinishedInstallation(context_, outcome.status, err_);
  // A stopped run that still ends as done gets no success message.
  if (status == kExitDone && outcome.stopped) return status;
  out_(messages.Get(status == kExitDone ? "AutomatedInstaller.success"
                                        : "AutomatedInstaller.failed"));
  return status;
}

int AutomatedInstaller::Run(const pugi::xml_document& answers,
                            const std::map<std::string, std::string>& overrides) {
  InstallData& data = *context_.data;
  out_(data.messages.Get("AutomatedInstaller.start"));
  RunOutcome refused;
  std::string err;
  const WalkEnd end = sequence_.Walk<PanelAutomation>(
      registry_,
      [&](const PageForm<PanelAutomation>& form) {
        const std::string panel_class = form.panel.class_name.value_or("");
        const std::string panel_id = form.panel.panel_id.value_or("");
        pugi::xml_node element = FindPanelAnswer(answers, panel_class, panel_id);
        if (!element) {
          refused = {kExitFailed,
                     "The answer file has no element <" + panel_class + " id=\"" + panel_id + "\">",
                     false};
          return PageStep::kStop;
        }
        context_.logger->Fine("Unattended page " + form.form_name);
        std::unique_ptr<PanelAutomation> page = form.make(context_, form.panel);
        if (!page) {
          refused = {kExitFailed, "Cannot make the unattended form " + form.form_name, false};
          return PageStep::kStop;
        }
        // Overrides are handed over before the page runs, so that it can take them into account.
        page->ProcessOptions(data, overrides);
        std::string page_err;
        if (!page->RunAutomated(data, element, &page_err)) {
          refused = OutcomeOfRefusal(*context_.exit);
          // The most specific reason wins: first the recorded exit's message, then the page's own
          // error, and last a general text such as "Panel target failed" for the id "target".
          if (refused.message.empty()) refused.message = page_err;
          if (refused.message.empty()) refused.message = "Panel " + panel_id + " failed";
          return PageStep::kStop;
        }
        // Looked at after the page succeeded, so a stop during its work keeps the next page from
        // starting.
        if (StopRequested(context_)) {
          refused = {kExitUnpacking, "", true};
          return PageStep::kStop;
        }
        return PageStep::kNext;
      },
      &err);
  switch (end) {
    case WalkEnd::kFailed:
      return Finish({kExitFailed, err, false});
    case WalkEnd::kStopped:
      return Finish(refused);
    case WalkEnd::kLastPagePassed:
      break;
  }
  return Finish(OutcomeAfterLastPage(context_));
}

}  // namespace tarvenix

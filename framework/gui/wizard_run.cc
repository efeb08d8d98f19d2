/*
 * Runs the graphical installation from building the pages to the exit status. RunGtkWizard builds
 * the pages from the panel list, then gives PageSequence::Walk a callback that shows one page in
 * the WizardWindow and returns the step taken there. PageOnShow lets the navigation validate, save
 * and record that page, and BuiltPages finds it by the address of its panel record. The end of the
 * walk and the quit and stop flags become a RunOutcome, which EndUnfinishedInstallation turns into
 * the exit status once pages and window are gone.
 */
#include "framework/gui/wizard_run.h"

#include <map>
#include <memory>
#include <vector>

#include "common/file_util.h"
#include "framework/files/answer_file.h"
#include "framework/gui/graphical_panel.h"
#include "framework/gui/icon_map.h"
#include "framework/gui/wizard_window.h"
#include "framework/install/installation_end.h"
#include "framework/install/panel_headline.h"
#include "framework/install/wizard_look.h"
#include "framework/install/wizard_navigation.h"

namespace tarvenix {
namespace {

// A built page as the navigation drives it; its answer-file element is
// written afresh each time the page is passed, so that going back and forth
// leaves one record of the last answers.
class PageOnShow : public NavigablePage {
 public:
  PageOnShow(InstallerContext& context, const PanelRecord& panel, GraphicalPanel& page)
      : context_(context), panel_(panel), page_(page) {}
  bool IsValidated() override { return page_.IsValidated(); }
  void SaveData() override { page_.SaveData(); }
  void Record() override {
    // Without an answer document nothing is recorded; validating and saving the page do not depend
    // on it.
    if (context_.answers == nullptr) return;
    pugi::xml_node element =
        context_.answers->AddPanel(panel_.class_name.value_or(""), panel_.panel_id.value_or(""));
    while (pugi::xml_node child = element.first_child()) element.remove_child(child);
    page_.CreateInstallationRecord(*context_.data, element);
  }

 private:
  InstallerContext& context_;
  const PanelRecord& panel_;
  GraphicalPanel& page_;
};

// Puts the frame's prompt in the run's place while the wizard runs, so that
// the unpacker and the pages ask over the frame.
class PromptInPlace {
 public:
  PromptInPlace(InstallerContext& context, Prompt* prompt)
      : context_(context), saved_(context.prompt) {
    context.prompt = prompt;
  }
  // RunGtkWizard declares this object before the window, so the frame's prompt stays in place
  // through the rollback and the cleanups, until the function returns.
  ~PromptInPlace() { context_.prompt = saved_; }
  PromptInPlace(const PromptInPlace&) = delete;
  PromptInPlace& operator=(const PromptInPlace&) = delete;

 private:
  InstallerContext& context_;
  Prompt* saved_;
};

// An icon that is not found leaves the prompt's symbol for that type as it was.
void TakeSymbols(IconMap& icons, GtkPrompt& prompt) {
  const std::pair<Prompt::Type, const char*> keys[] = {
      {Prompt::Type::kQuestion, "OptionPane.questionIcon"},
      {Prompt::Type::kWarning, "OptionPane.warningIcon"},
      {Prompt::Type::kInformation, "OptionPane.informationIcon"},
      {Prompt::Type::kError, "OptionPane.errorIcon"}};
  for (const auto& [type, key] : keys) {
    if (GdkPixbuf* symbol = icons.SysIcon(key)) prompt.SetSymbol(type, symbol);
  }
}

// The pages of the panel list that have a graphical form, built before the
// first is shown (the framework's order: a page's constructor may act).
struct BuiltPages {
  // Owns the pages; by_panel holds plain pointers into these forms. Its keys are addresses of
  // elements of context.data->panels, so that vector must not grow or be copied over while the map
  // is in use.
  std::vector<std::unique_ptr<GraphicalForm>> forms;
  std::map<const PanelRecord*, GraphicalPanel*> by_panel;
};

void BuildPages(InstallerContext& context, const PanelRegistry& registry, WizardWindow& window,
                BuiltPages* built) {
  for (const PanelRecord& panel : context.data->panels) {
    const std::string panel_class = panel.class_name.value_or("");
    std::string found;
    const PanelRegistry::GraphicalFactory* make = registry.FindGraphical(panel_class, &found);
    if (make == nullptr) continue;  // the walk passes it over and says so
    std::unique_ptr<GraphicalForm> form = (*make)(context, panel);
    auto* page = dynamic_cast<GraphicalPanel*>(form.get());
    if (page == nullptr) {
      context.logger->Warning("The graphical form " + found + " of panel " +
                              panel.panel_id.value_or("") + " has no view; page passed over");
      // The form is destroyed here. Its panel gets no entry in by_panel, so the walk's callback
      // answers kNext for it.
      continue;
    }
    page->Attach(&window);
    window.AddPage(page->Widget());
    built->by_panel.emplace(&panel, page);
    // Moving the unique_ptr does not move the form, so the pointer just put into by_panel stays
    // valid.
    built->forms.push_back(std::move(form));
  }
}

// Whether no page after `panel` would be shown now.
bool IsLastPage(InstallerContext& context, PageSequence& sequence, const BuiltPages& built,
                const PanelRecord& panel) {
  const std::vector<PanelRecord>& panels = context.data->panels;
  bool after = false;
  for (const PanelRecord& other : panels) {
    // Compares addresses, so `panel` must be the element of the list itself and not a copy.
    if (&other == &panel) {
      after = true;
      continue;
    }
    if (!after || built.by_panel.count(&other) == 0) continue;
    bool applies = true;
    std::string err;
    // A condition that cannot be evaluated counts as a page still to come. With panels A, B and C
    // and A on show, where B has no built page and C does not apply, A is last; if Applies fails
    // for C, A is not.
    if (!sequence.Applies(other, &applies, &err) || applies) return false;
  }
  return true;
}

}  // namespace

int RunGtkWizard(InstallerContext& context, const PanelRegistry& registry, PageSequence& sequence,
                 GtkPrompt& prompt) {
  InstallData& data = *context.data;
  PromptInPlace in_place(context, &prompt);
  prompt.SetButtonTexts(data.messages);
  WizardLook look;
  std::string err;
  if (!LoadWizardLook(*data.resources, &look, &err)) {
    context.logger->Warning(err + "; the frame keeps its default look");
    // Drops whatever a failed load may have filled in, so the frame does not get a mixture of read
    // and default values.
    look = WizardLook{};
  }
  IconMap icons(*data.resources, *context.logger);
  TakeSymbols(icons, prompt);

  // Held in an optional so that it can be destroyed before the installation is ended, while the
  // prompt and the icons it refers to still live.
  std::optional<WizardWindow> window;
  window.emplace(context, look, icons, prompt);
  RunOutcome outcome;
  {
    BuiltPages built;
    BuildPages(context, registry, *window, &built);
    window->Show();

    size_t passed = 0;  // pages a Previous can go back to
    bool quit = false;
    bool stopped = false;
    const WalkEnd end = sequence.Walk<GraphicalForm>(
        registry,
        [&](const PageForm<GraphicalForm>& form) {
          auto found = built.by_panel.find(&form.panel);
          // Such a panel does not count in `passed`, because Previous could not show it.
          if (found == built.by_panel.end()) return PageStep::kNext;
          GraphicalPanel& page = *found->second;
          context.logger->Fine("Graphical page " + form.form_name);
          PageOnShow on_show(context, form.panel, page);
          PageStep step = PageStep::kStop;
          switch (window->RunPage(
              page.Widget(), PanelHeadline(data, form.panel), form.panel.confirm_quit_type,
              passed > 0, IsLastPage(context, sequence, built, form.panel), on_show,
              [&page] { page.Activate(); }, &step)) {
            case WizardWindow::Leave::kQuit:
              quit = true;
              return PageStep::kStop;
            case WizardWindow::Leave::kStop:
              stopped = true;
              return PageStep::kStop;
            case WizardWindow::Leave::kStep:
              break;
          }
          // After Next on two pages `passed` is 2. Going back from the third makes it 1, so the
          // second page still has a previous one; going back again makes it 0, and the first page
          // has none.
          if (step == PageStep::kNext) ++passed;
          if (step == PageStep::kBack && passed > 0) --passed;
          return step;
        },
        &err);
    // A stop is looked at first: it decides the status even when the walk failed or passed its
    // last page.
    if (StopRequested(context) || stopped) {
      outcome = {kExitUnpacking, "", true};
    } else if (end == WalkEnd::kFailed) {
      outcome = {kExitFailed, err, false};
    } else if (end == WalkEnd::kLastPagePassed || quit) {
      outcome = end == WalkEnd::kLastPagePassed ? OutcomeAfterLastPage(context)
                                                : OutcomeOfLeavingWizard(context);
    }
    if (!outcome.message.empty()) {
      context.logger->Severe(outcome.message);
      // A stop that arrives after the outcome was chosen leaves the message in the log, as no box
      // should then wait for an answer.
      if (!StopRequested(context)) {
        prompt.Message(Prompt::Type::kError, data.messages.Get("installer.error"), outcome.message);
      }
    }
    window->Hide();
    // The pages go before the window that holds their widgets.
  }
  window.reset();
  // The status returned may differ from outcome.status, so it is this one that goes to the caller.
  const int status = EndUnfinishedInstallation(
      context, outcome.status,
      [&context](const std::string& line) { context.logger->Warning(line); });
  context.housekeeper->RunCleanups();
  return status;
}

}  // namespace tarvenix

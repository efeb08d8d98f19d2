/*
 * Fills the registry with factories keyed by class name; no page is built here, but by a factory
 * when it is called with the run's context and the page's record. Forms whose constructors need no
 * more than those two go through MakeForm, which picks the constructor at compile time. Forms that
 * also need the installation state or another product profile get a lambda that supplies it. The
 * lambdas hold the caller's `state` pointer, not a copy of the object, so pages see what it
 * contains when they read it.
 */
#include "panels/page_registrations.h"

#include <memory>
#include <type_traits>

#include "framework/install/unpack_step.h"
#include "panels/passive_panel_automation.h"
#include "panels/qx_analytics_console_panel.h"
#include "panels/qx_finish_console_panel.h"
#include "panels/qx_finish_panel_automation.h"
#include "panels/qx_html_hello_console_panel.h"
#include "panels/qx_license_console_panel.h"
#include "panels/qx_shortcut_console_panel.h"
#include "panels/qx_shortcut_panel_automation_helper.h"
#include "panels/qx_target_console_panel.h"
#include "panels/qx_target_panel_automation.h"

namespace tarvenix {
namespace {

// Each form is made from what its constructor takes: the run's services, the
// page's record, both, or nothing.
template <typename Form>
std::unique_ptr<Form> MakeForm(InstallerContext& context, const PanelRecord& panel) {
  // The widest constructor is tried first: a form whose record parameter had a default would match
  // both tests, and the other order would silently drop its record. The branches not taken are
  // discarded at compile time, so a form needs just the one constructor that is chosen.
  if constexpr (std::is_constructible_v<Form, InstallerContext&, const PanelRecord&>) {
    return std::make_unique<Form>(context, panel);
  } else if constexpr (std::is_constructible_v<Form, InstallerContext&>) {
    return std::make_unique<Form>(context);
  } else {
    // Reached by a form that takes neither argument list above; without a default constructor it
    // fails to compile here.
    return std::make_unique<Form>();
  }
}

// Passes the MakeForm instance itself as the factory. Its two parameters match those of the
// lambdas below, so the registry can call both kinds alike.
template <typename Form>
void RegisterConsoleForm(PanelRegistry* pages, const char* class_name) {
  pages->RegisterConsole(class_name, MakeForm<Form>);
}

template <typename Form>
void RegisterAutomationForm(PanelRegistry* pages, const char* class_name) {
  pages->RegisterAutomation(class_name, MakeForm<Form>);
}

// Null until a registrar is set, and null again if one is cleared by passing null.
GraphicalPagesRegistrar graphical_registrar = nullptr;

}  // namespace

// Has to be called before RegisterTarvenixPages, which reads the slot once as it starts; a later
// call changes nothing in a registry already filled. There is one slot, so a second registrar
// replaces the first.
void SetGraphicalPagesRegistrar(GraphicalPagesRegistrar registrar) {
  graphical_registrar = registrar;
}

void RegisterTarvenixPages(PanelRegistry* pages, const InstallCheckerState* state) {
  // The registrar receives the same registry and state pointer as the forms below, so the same
  // lifetime rule applies to the pages it registers.
  if (graphical_registrar != nullptr) graphical_registrar(pages, state);
  RegisterConsoleForm<QXHTMLHelloConsolePanel>(pages,
                                               "com.bv.lumivane.install.QXHTMLHelloConsolePanel");
  RegisterConsoleForm<QXLicenseConsolePanel>(pages,
                                             "com.bv.lumivane.install.QXLicenseConsolePanel");
  RegisterConsoleForm<QXAnalyticsConsolePanel>(pages,
                                               "com.bv.lumivane.install.QXAnalyticsConsolePanel");
  // Three unattended names share one class, so a replay finds a form under each of them.
  for (const char* passive : {"com.bv.lumivane.install.QXHTMLHelloPanelAutomationHelper",
                              "com.bv.lumivane.install.QXLicensePanelAutomationHelper",
                              "com.bv.lumivane.install.QXAnalyticsPanelAutomationHelper"}) {
    RegisterAutomationForm<PassivePanelAutomation>(pages, passive);
  }
  RegisterConsoleForm<QXShortcutConsolePanel>(pages,
                                              "com.bv.lumivane.install.QXShortcutConsolePanel");
  RegisterAutomationForm<QXShortcutPanelAutomationHelper>(
      pages, "com.bv.lumivane.install.QXShortcutPanelAutomationHelper");
  // A lambda because MakeForm can pass the context and the record but not `state`.
  pages->RegisterConsole("com.bv.lumivane.install.QXFinishConsolePanel",
                         [state](InstallerContext& context, const PanelRecord& panel) {
                           return std::make_unique<QXFinishConsolePanel>(context, panel, state);
                         });
  RegisterAutomationForm<QXFinishPanelAutomation>(
      pages, "com.bv.lumivane.install.QXFinishPanelAutomation");
  // The installation page is the framework's own unpacking, shown in lines.
  RegisterConsoleForm<UnpackConsolePanel>(pages, "com.bv.lumivane.install.QXInstallConsolePanel");
  RegisterAutomationForm<UnpackPanelAutomation>(
      pages, "com.bv.lumivane.install.QXInstallPanelAutomationHelper");
  // This constructor does not take the state, so it is attached afterwards, before the page is
  // handed out. The record goes unused, but the parameter has to stay to fit the factory's
  // signature.
  pages->RegisterConsole("com.bv.lumivane.install.QXTargetConsolePanel",
                         [state](InstallerContext& context, const PanelRecord& /*panel*/) {
                           auto page = std::make_unique<QXTargetConsolePanel>(context);
                           page->AttachInstallState(state);
                           return page;
                         });
  pages->RegisterAutomation("com.bv.lumivane.install.QXTargetPanelAutomation",
                            [state](InstallerContext& context, const PanelRecord& /*panel*/) {
                              auto form = std::make_unique<QXTargetPanelAutomation>(context);
                              form->AttachInstallState(state);
                              return form;
                            });

  // The other product's pages: the same forms with its profile.
  pages->RegisterConsole("com.bv.lumivane.install.ScoutrelTargetConsolePanel",
                         [state](InstallerContext& context, const PanelRecord& /*panel*/) {
                           // The profile comes last, so the arguments before it are spelled out
                           // here. The console form takes path checks between the error printer
                           // and the open-files tools; the unattended form below has no such
                           // argument, so the two lists are not interchangeable.
                           auto page = std::make_unique<QXTargetConsolePanel>(
                               context, PrintErrorLine, TargetPathChecks::WritableTest(),
                               InstallationRights::DefaultOpenFilesTools(), kScoutrelProfile);
                           page->AttachInstallState(state);
                           return page;
                         });
  pages->RegisterAutomation("com.bv.lumivane.install.ScoutrelTargetPanelAutomation",
                            [state](InstallerContext& context, const PanelRecord& /*panel*/) {
                              auto form = std::make_unique<QXTargetPanelAutomation>(
                                  context, PrintErrorLine,
                                  InstallationRights::DefaultOpenFilesTools(), kScoutrelProfile);
                              form->AttachInstallState(state);
                              return form;
                            });
  pages->RegisterConsole("com.bv.lumivane.install.ScoutrelFinishConsolePanel",
                         [state](InstallerContext& context, const PanelRecord& panel) {
                           return std::make_unique<QXFinishConsolePanel>(context, panel, state,
                                                                         kScoutrelProfile);
                         });
  // Captures nothing: this form is built from the profile alone and takes neither the state nor
  // the context.
  pages->RegisterAutomation("com.bv.lumivane.install.ScoutrelFinishPanelAutomation",
                            [](InstallerContext& /*context*/, const PanelRecord& /*panel*/) {
                              return std::make_unique<QXFinishPanelAutomation>(kScoutrelProfile);
                            });
}

}  // namespace tarvenix

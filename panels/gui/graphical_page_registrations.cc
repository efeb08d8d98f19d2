/*
 * Fills the page registry with factories for the graphical forms. A factory does nothing until it
 * is called with a context and a panel record; it then builds the page through MakePage, which
 * picks the constructor at compile time, or directly where a page is given a product profile as
 * well. The state pointer given at registration is handed on to the pages that take it.
 */
#include "panels/gui/graphical_page_registrations.h"

#include <memory>
#include <type_traits>

#include "panels/gui/qx_analytics_panel.h"
#include "panels/gui/qx_finish_panel.h"
#include "panels/gui/qx_html_hello_panel.h"
#include "panels/gui/qx_install_panel.h"
#include "panels/gui/qx_license_panel.h"
#include "panels/gui/qx_shortcut_panel.h"
#include "panels/gui/qx_target_panel.h"

namespace tarvenix {
namespace {

// Each page is made from what its constructor takes: the run's services, the
// page's record and the installation listener's results, or fewer of them.
template <typename Page>
std::unique_ptr<GraphicalForm> MakePage(InstallerContext& context, const PanelRecord& panel,
                                        const InstallCheckerState* state) {
  // The longest argument list is tried first. The branches are resolved at compile time and the
  // losers are not instantiated, so a page needs just one of these constructors: QXAnalyticsPanel,
  // which takes the context alone, ends in the last branch. A page with none of the three does not
  // compile.
  if constexpr (std::is_constructible_v<Page, InstallerContext&, const PanelRecord&,
                                        const InstallCheckerState*>) {
    return std::make_unique<Page>(context, panel, state);
  } else if constexpr (std::is_constructible_v<Page, InstallerContext&, const PanelRecord&>) {
    return std::make_unique<Page>(context, panel);
  } else {
    return std::make_unique<Page>(context);
  }
}

template <typename Page>
void RegisterPage(PanelRegistry* pages, const char* class_name, const InstallCheckerState* state) {
  // The factory captures the pointer, not the state itself, so the state must still exist when a
  // page is made from it.
  pages->RegisterGraphical(class_name,
                           [state](InstallerContext& context, const PanelRecord& panel) {
                             return MakePage<Page>(context, panel, state);
                           });
}

}  // namespace

void RegisterTarvenixGraphicalPages(PanelRegistry* pages, const InstallCheckerState* state) {
  // One line per page, in the panel list's order.
  RegisterPage<QXHTMLHelloPanel>(pages, "com.bv.lumivane.install.QXHTMLHelloPanel", state);
  RegisterPage<QXLicensePanel>(pages, "com.bv.lumivane.install.QXLicensePanel", state);
  RegisterPage<QXAnalyticsPanel>(pages, "com.bv.lumivane.install.QXAnalyticsPanel", state);
  RegisterPage<QXTargetPanel>(pages, "com.bv.lumivane.install.QXTargetPanel", state);
  RegisterPage<QXShortcutPanel>(pages, "com.bv.lumivane.install.QXShortcutPanel", state);
  RegisterPage<QXInstallPanel>(pages, "com.bv.lumivane.install.QXInstallPanel", state);
  RegisterPage<QXFinishPanel>(pages, "com.bv.lumivane.install.QXFinishPanel", state);
  // The other product's pages: the same pages with its profile.
  pages->RegisterGraphical("com.bv.lumivane.install.ScoutrelTargetPanel",
                           [state](InstallerContext& context, const PanelRecord& panel) {
                             // MakePage passes at most three arguments, so a page with a profile
                             // is built here directly.
                             return std::make_unique<QXTargetPanel>(context, panel, state,
                                                                    kScoutrelProfile);
                           });
  pages->RegisterGraphical("com.bv.lumivane.install.ScoutrelFinishPanel",
                           [state](InstallerContext& context, const PanelRecord& panel) {
                             return std::make_unique<QXFinishPanel>(context, panel, state,
                                                                    kScoutrelProfile);
                           });
}

}  // namespace tarvenix

/*
 * Fetches the welcome page's text, trying the panel's own resource before the remembered one and
 * substituting variables on each load.
 */
#include "panels/hello_page_source.h"

namespace tarvenix {
namespace {

constexpr char kPagePrefix[] = "QXHTMLHelloPanel";

}  // namespace

HelloPageSource::HelloPageSource(const PanelRecord& panel)
    : panel_id_(panel.panel_id), resource_name_(std::string(kPagePrefix) + ".info") {}

std::optional<std::string> HelloPageSource::Load(const InstallData& data, Logger& logger,
                                                 std::string* err) {
  if (data.resources == nullptr) {
    *err = "Cannot read the welcome page " + resource_name_ + ": the installer has no resources";
    return std::nullopt;
  }
  // An empty id counts as none.
  if (panel_id_ && !panel_id_->empty()) {
    const std::string name = std::string(kPagePrefix) + "." + *panel_id_;
    // The probe has its own error string, so a failed try leaves *err untouched.
    std::string text, probe_err;
    if (data.resources->GetText(name, &text, &probe_err)) {
      // Later loads then fall back to this name, no longer to the info page.
      resource_name_ = name;
      return data.variables.Replace(text);
    }
    logger.PassedOver(probe_err);
  }
  std::string text;
  if (!data.resources->GetText(resource_name_, &text, err)) return std::nullopt;
  return data.variables.Replace(text);
}

}  // namespace tarvenix

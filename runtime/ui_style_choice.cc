/*
 * Asks for one preferred style first and reads the installed list only after Apply refuses it. The
 * fallback loop does not stop at a success: each entry with the wanted name gets its own attempt.
 */
#include "runtime/ui_style_choice.h"

#include <string>
#include <string_view>

namespace tarvenix {

void ApplyMakerUiStyle(UiStyle* ui, Logger& logger) {
  if (ui == nullptr) return;
  constexpr std::string_view kGtkStyleMarker = "GTKLookAndFeel";
  std::string style = ui->SystemStyle();
  if (style.find(kGtkStyleMarker) != std::string::npos) style = ui->CrossPlatformStyle();
  std::string err;
  if (ui->Apply(style, &err)) return;
  logger.PassedOver(err);
  for (const auto& [name, identifier] : ui->InstalledStyles()) {
    if (name != "Nimbus") continue;
    std::string why;
    if (!ui->Apply(identifier, &why)) logger.PassedOver(why);
  }
}

}  // namespace tarvenix

#ifndef PANELS_QX_LICENSE_CONSOLE_PANEL_H_
#define PANELS_QX_LICENSE_CONSOLE_PANEL_H_

#include <string>

#include "archive/panel_record.h"
#include "archive/zip_reader.h"
#include "framework/base/logger.h"
#include "framework/install/installer_context.h"
#include "panels/dialogue_console_panel.h"

namespace tarvenix {

// The archive entry whose text the console licence page shows (the same
// text as the graphical page's resource "LicencePanel.licence").
inline constexpr char kConsoleLicenceEntry[] = "com/bv/lumivane/install/Licence_agr0517.txt";

// The text of `entry` read line by line, each line followed by one LF: CR LF,
// CR and LF all end a line, and a last line without an end gets one. When
// `entry` is null or reading fails, "Error reading the file" is logged at
// information level and the complete lines read so far are the text.
std::string ReadLicenceLines(const ZipReader& archive, const ZipEntry* entry, Logger& logger);

// The licence page on the console: the heading, the licence text with
// installer variables replaced, and "Press 1 to accept, 2 to reject, 3 to
// redisplay". 1 goes on; 2 and the end of input end the installation as the
// user's quit with "License rejected"; 3 shows it all again. Acceptance is not
// recorded anywhere. From a properties file it does nothing.
class QXLicenseConsolePanel : public DialogueConsolePanel {
 public:
  // `context` must outlive the page; the entry is looked up here, once.
  QXLicenseConsolePanel(InstallerContext& context, const PanelRecord& panel);

  bool Run(InstallData& data, Console& console) override;

 private:
  InstallerContext& context_;
  PanelRecord panel_;
  const ZipEntry* entry_ = nullptr;
};

}  // namespace tarvenix

#endif  // PANELS_QX_LICENSE_CONSOLE_PANEL_H_

/*
 * Reads the licence from the installer archive, evens out its line ends, and shows it until the
 * user accepts or rejects. The constructor finds the archive entry, Run loads the text once, and a
 * redisplay prints that same text again. A missing or unreadable licence is logged, and the
 * question is asked all the same.
 */
#include "panels/qx_license_console_panel.h"

#include <memory>

#include "archive/entry_stream.h"
#include "framework/console/console.h"
#include "framework/install/panel_headline.h"
#include "panels/console_text_page.h"

namespace tarvenix {

std::string ReadLicenceLines(const ZipReader& archive, const ZipEntry* entry, Logger& logger) {
  std::string text, line;
  std::string err;
  std::unique_ptr<EntryStream> stream = entry ? archive.OpenEntry(*entry, &err) : nullptr;
  if (!stream) {
    logger.Info("Error reading the file");
    // With a null entry nothing was opened, so there is no detail to log.
    if (!err.empty()) logger.Fine(err);
    return text;
  }
  // A CR ends a line at once; an LF right after it belongs to the same end,
  // even when the two arrive in different reads.
  bool after_cr = false;
  char buf[8192];
  for (;;) {
    size_t got = 0;
    if (!stream->Read(buf, sizeof buf, &got, &err)) {
      logger.Info("Error reading the file");
      logger.Fine(err);
      // The unfinished line is dropped here, unlike at the regular end of input.
      return text;
    }
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) {
      char c = buf[i];
      // Skips the LF of a CR LF and clears the flag, so a further LF counts again: "a\r\n\nb"
      // gives "a", an empty line and "b".
      if (after_cr && c == '\n') {
        after_cr = false;
        continue;
      }
      after_cr = c == '\r';
      if (c == '\r' || c == '\n') {
        text += line;
        text += '\n';
        line.clear();
      } else {
        line += c;
      }
    }
  }
  if (!line.empty()) text += line + '\n';
  return text;
}

QXLicenseConsolePanel::QXLicenseConsolePanel(InstallerContext& context, const PanelRecord& panel)
    : context_(context), panel_(panel) {
  // Without data or resources the entry stays null, which ReadLicenceLines treats as a failed
  // read.
  if (context.data != nullptr && context.data->resources != nullptr) {
    entry_ = context.data->resources->archive().Find(kConsoleLicenceEntry);
  }
}

bool QXLicenseConsolePanel::Run(InstallData& data, Console& console) {
  std::string text;
  if (data.resources != nullptr) {
    text = ReadLicenceLines(data.resources->archive(), entry_, *context_.logger);
  } else {
    context_.logger->Info("Error reading the file");
  }
  // Done before the loop, so variables are not looked up again on a redisplay.
  text = data.variables.Replace(text);
  for (;;) {
    PrintPageHeading(console, PanelHeadline(data, panel_));
    console.Println(text);
    switch (
        AskTextPageChoice(console, data.messages.Get("ConsoleInstaller.acceptRejectRedisplay"))) {
      case TextPageChoice::kGoOn:
        return true;
      case TextPageChoice::kStop:
        context_.exit->Request(kExitDone,
                               data.messages.Get("ConsoleInstaller.aborted.LicenseRejected"));
        return false;
      case TextPageChoice::kRedisplay:
        break;
    }
  }
}

}  // namespace tarvenix

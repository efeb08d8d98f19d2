/*
 * Shows the welcome page in a loop that ends when the runtime is refused or the user continues or
 * quits. Each pass checks the runtime, rebuilds the greeting from the resource and the installer
 * variables, and asks for a choice.
 */
#include "panels/qx_html_hello_console_panel.h"

#include "framework/console/console.h"
#include "framework/install/panel_headline.h"
#include "panels/console_text_page.h"
#include "runtime/java_checker.h"

namespace tarvenix {
namespace {

constexpr char kInfoResource[] = "InfoPanel.info";
constexpr char kInfoUnreadable[] = "Error : could not load the info text !";

}  // namespace

std::optional<std::string> WelcomeRuntimeRefusal(const SystemProperties& properties) {
  const std::string kind = properties.IsMac() ? "JDK" : "JRE";
  const std::string install =
      "Please install Java " + kind + " 11.0.10 64-Bit or a more recent version";
  JavaChecker checker(properties);
  // The version is judged first, so a runtime that is both too old and 32-bit gets only the
  // version text.
  if (!checker.CheckJavaVersion()) return install;
  if (checker.IsJava32Architecture()) return "Java " + kind + " 64-Bit is required.\n " + install;
  return std::nullopt;
}

std::string WelcomeText(const InstallData& data) {
  std::string text = data.resources != nullptr
                         ? data.resources->GetTextOr(kInfoResource, kInfoUnreadable)
                         : std::string(kInfoUnreadable);
  if (std::optional<std::string> version = data.variables.Get("APP_VER")) {
    const std::string marker = "${APP_VER}";
    // The search resumes behind the inserted value, so a value that contains the marker cannot
    // loop forever. With 6.18.1 in "v${APP_VER}", the match is at 1 and the next search starts at
    // 7.
    for (size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + version->size())) {
      text.replace(at, marker.size(), *version);
    }
  }
  // Runs last, so variables inside the APP_VER value are replaced too.
  return data.variables.Replace(text);
}

bool QXHTMLHelloConsolePanel::Run(InstallData& data, Console& console) {
  for (;;) {
    if (std::optional<std::string> refusal = WelcomeRuntimeRefusal(data.properties)) {
      console.Println(*refusal);
      // Returns false without an exit request, which sets a refusal apart from the user's quit
      // below.
      return false;
    }
    PrintPageHeading(console, PanelHeadline(data, panel_));
    console.Println(WelcomeText(data));
    switch (
        AskTextPageChoice(console, data.messages.Get("ConsoleInstaller.continueQuitRedisplay"))) {
      case TextPageChoice::kGoOn:
        console.Println(data.messages.Get("InfoPanel.info"));
        return true;
      case TextPageChoice::kStop:
        context_.exit->Request(kExitDone,
                               data.messages.Get("ConsoleInstaller.aborted.PressedQuit"));
        return false;
      case TextPageChoice::kRedisplay:
        break;
    }
  }
}

}  // namespace tarvenix

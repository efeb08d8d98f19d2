#ifndef FRAMEWORK_INSTALL_UNPACK_STEP_H_
#define FRAMEWORK_INSTALL_UNPACK_STEP_H_

#include <functional>
#include <map>
#include <string>

#include "archive/message_table.h"
#include "archive/panel_record.h"
#include "framework/console/terminal_progress_line.h"
#include "framework/install/installer_context.h"
#include "framework/install/panel_forms.h"
#include "framework/unpack/progress_listener.h"

namespace tarvenix {

using LinePrinter = std::function<void(const std::string& line)>;

// Tells an unpacking in lines: "InstallPanel.console.start" ("[ Starting to
// unpack ]") when it starts, "InstallPanel.console.pack" ("[ Processing
// package: NAME (i/n) ]") for each pack. Files are not shown; the end is told
// by RunUnpackStep, only when the unpacking succeeded.
//
// With a terminal progress line, the bytes are shown on it under the pack
// line, and it is erased before every line printed after it.
class LineProgressListener : public ProgressListener {
 public:
  // `messages` and `terminal` (null: none) must outlive the listener.
  LineProgressListener(LinePrinter println, const MessageTable& messages,
                       TerminalProgressLine* terminal = nullptr)
      : println_(std::move(println)), messages_(messages), terminal_(terminal) {}

  void StartAction(const std::string& name, int pack_count) override;
  void NextStep(const std::string& pack_name, int pack_number, int entry_count) override;
  void Progress(int /*position*/, const std::string& /*path*/) override {}
  void StopAction() override;
  void BeforePrograms() override { StopAction(); }
  void Bytes(uint64_t pack_done, uint64_t pack_total, uint64_t all_done,
             uint64_t all_total) override;

 private:
  LinePrinter println_;
  const MessageTable& messages_;
  TerminalProgressLine* terminal_;
  int pack_count_ = 0;
};

// The unpacking as the console and unattended installations run it: the
// unpacker on the calling thread, with the run's listeners, its progress told
// through `println` and "InstallPanel.console.finished" ("[ Unpacking
// finished ]") after a success. With the context's rollback set, the
// installation directory is noted first (InstallationRollback::Begin) and
// signals from then on stop the run instead of ending it (the context's stop
// flag cancels the unpacking). A failure is reported through the context's prompt; when
// it ends the installation (every failure but a warning the user goes on
// after) exit status 4 is requested and the result is false.
// `print` (no line end) draws the progress line; it is used only when
// standard output is a terminal, so that logs and scripts get the same lines
// as ever.
bool RunUnpackStep(InstallerContext& context, const LinePrinter& println,
                   const LinePrinter& print = {});

// The unpacking of RunUnpackStep with `progress` told every event, on the
// calling thread (the graphical frame's worker): the rollback noted first,
// signals deferred, a failure logged and reported through the context's
// prompt, status 4 requested when it ends the installation (false).
bool RunUnpacker(InstallerContext& context, ProgressListener& progress);

// The framework's console form of the installation page: prints the page's
// heading ("<panel class>.headline") and runs the unpack step on the console;
// from a properties file it runs the step printing to standard output,
// without the heading. The page's class registers it under its console name.
class UnpackConsolePanel : public ConsolePanel {
 public:
  UnpackConsolePanel(InstallerContext& context, const PanelRecord& panel)
      : context_(context), panel_(panel) {}
  bool Run(InstallData& data, Console& console) override;
  bool RunWithProperties(InstallData& data,
                         const std::map<std::string, std::string>& properties) override;

 private:
  InstallerContext& context_;
  PanelRecord panel_;
};

// The framework's unattended form of the installation page: runs the unpack
// step printing to standard output; the page's answer-file element stays
// empty.
class UnpackPanelAutomation : public PanelAutomation {
 public:
  explicit UnpackPanelAutomation(InstallerContext& context) : context_(context) {}
  void CreateInstallationRecord(InstallData& /*data*/, pugi::xml_node& /*panel_root*/) override {}
  bool RunAutomated(InstallData& data, const pugi::xml_node& panel_root, std::string* err) override;

 private:
  InstallerContext& context_;
};

// A printer of lines on standard output.
LinePrinter StdoutPrinter();
// The same without the line end.
LinePrinter StdoutWriter();

}  // namespace tarvenix

#endif  // FRAMEWORK_INSTALL_UNPACK_STEP_H_

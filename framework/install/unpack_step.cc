/*
 * Runs the unpacker for the console, properties-file and unattended forms of the installation
 * page, which all end in RunUnpackStep. That function picks how progress is shown and hands over
 * to RunUnpacker, which fills the unpacker's environment from the context, prepares the rollback
 * and turns a failure into an exit request. Progress events come back through
 * LineProgressListener, which prints lines and keeps the optional terminal line out of their way.
 */
#include "framework/install/unpack_step.h"

#include <unistd.h>

#include "common/file_util.h"
#include "framework/base/signal_cleanup.h"
#include "framework/base/target_path.h"
#include "framework/console/console.h"
#include "framework/install/installation_rollback.h"
#include "framework/install/panel_headline.h"
#include "framework/unpack/unpacker.h"

namespace tarvenix {

void LineProgressListener::StartAction(const std::string& /*name*/, int pack_count) {
  // Kept for NextStep, which is given the number of the pack but not the total.
  pack_count_ = pack_count;
  println_(messages_.Get("InstallPanel.console.start"));
  if (terminal_ != nullptr) terminal_->Start();
}

void LineProgressListener::StopAction() {
  if (terminal_ != nullptr) terminal_->Clear();
}

void LineProgressListener::Bytes(uint64_t pack_done, uint64_t pack_total, uint64_t all_done,
                                 uint64_t all_total) {
  if (terminal_ != nullptr) terminal_->Update(pack_done, pack_total, all_done, all_total);
}

void LineProgressListener::NextStep(const std::string& pack_name, int pack_number,
                                    int /*entry_count*/) {
  // The progress line has no line end, so without this the pack's line would be printed onto it.
  if (terminal_ != nullptr) terminal_->Clear();
  println_(messages_.Get("InstallPanel.console.pack",
                         {pack_name, std::to_string(pack_number), std::to_string(pack_count_)}));
}

LinePrinter StdoutPrinter() {
  return [](const std::string& line) {
    // Joined first so that text and line end go out in one call. The result is dropped: a failed
    // write to standard output does not stop the installation.
    std::string text = line + "\n";
    (void)WriteAll(STDOUT_FILENO, text.data(), text.size());
  };
}

LinePrinter StdoutWriter() {
  return [](const std::string& text) { (void)WriteAll(STDOUT_FILENO, text.data(), text.size()); };
}

bool RunUnpacker(InstallerContext& context, ProgressListener& progress) {
  InstallData& data = *context.data;
  UnpackerEnvironment env;
  env.listeners = context.listeners;
  env.progress = &progress;
  env.prompt = context.prompt;
  env.runner = context.runner;
  env.cancel = context.stop;
  env.fs = context.fs;
  if (context.rollback != nullptr) {
    // Begin has to come before the unpacker runs, while the directory still has its earlier
    // content. Without a directory it is skipped, but signals are deferred all the same.
    if (std::optional<std::string> dir = data.variables.Get("INSTALL_PATH"); dir && !dir->empty()) {
      context.rollback->Begin(NormalizeInstallDir(*dir));
    }
    // From the first byte written, a signal stops the run where it can be
    // taken back instead of ending the process half way.
    SignalCleanup::DeferStops();
  }
  Logger* logger = context.logger;
  env.log = [logger](const std::string& line) { logger->Info(line); };
  Unpacker unpacker(&data, std::move(env));
  UnpackResult result = unpacker.Run();
  if (result.ok()) return true;
  context.logger->Severe("Unpacking failed: " + result.Text());
  // True here means the installation goes on in spite of the result, so a true return from this
  // function is no proof of a clean success.
  if (ReportUnpackResult(result, data.messages, context.prompt)) return true;
  context.exit->Request(kUnpackFailedExitStatus);
  return false;
}

bool RunUnpackStep(InstallerContext& context, const LinePrinter& println,
                   const LinePrinter& print) {
  InstallData& data = *context.data;
  std::optional<TerminalProgressLine> terminal;
  // An empty `print`, the default argument, tests false and rules out the progress line even on a
  // terminal.
  if (print && ::isatty(STDOUT_FILENO) == 1) terminal.emplace(print);
  // Declared after `terminal`, and so destroyed before it, as the listener keeps a plain pointer
  // to it.
  LineProgressListener progress(println, data.messages, terminal ? &*terminal : nullptr);
  if (!RunUnpacker(context, progress)) return false;
  // RunUnpacker also returns true after a warning the user accepted, so the closing line depends
  // on the flag in the data.
  if (data.install_success) println(data.messages.Get("InstallPanel.console.finished"));
  return true;
}

bool UnpackConsolePanel::Run(InstallData& data, Console& console) {
  if (std::optional<std::string> headline = FindPanelHeadline(data, panel_)) {
    console.Println(*headline);
  }
  return RunUnpackStep(
      context_, [&console](const std::string& line) { console.Println(line); },
      [&console](const std::string& text) { console.Print(text); });
}

bool UnpackConsolePanel::RunWithProperties(
    InstallData& /*data*/, const std::map<std::string, std::string>& /*properties*/) {
  return RunUnpackStep(context_, StdoutPrinter(), StdoutWriter());
}

bool UnpackPanelAutomation::RunAutomated(InstallData& /*data*/,
                                         const pugi::xml_node& /*panel_root*/, std::string* err) {
  // The error can stay general because RunUnpacker has already logged and reported the details.
  if (RunUnpackStep(context_, StdoutPrinter(), StdoutWriter())) return true;
  *err = "unpacking failed";
  return false;
}

}  // namespace tarvenix

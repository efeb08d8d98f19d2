#ifndef PANELS_INSTALL_PROGRESS_MODEL_H_
#define PANELS_INSTALL_PROGRESS_MODEL_H_

// What the graphical installation page shows while the unpacker runs, apart
// from any widget: two bars (the current pack, all packs), the label naming
// the file being written, and the labels above the bars.
//
// The unpacker sends its events on its own thread; the page owns its widgets
// on the UI thread. Each event therefore has two halves: the event method
// updates the counters on the sending thread at once and returns the visible
// change, which the page runs later on the UI thread (the tasks of the
// start, pack and stop events read the pack count when they run, not when
// they were queued).

#include <atomic>
#include <functional>
#include <string>

#include "archive/message_table.h"

namespace tarvenix {

// A bar as drawn: its range, its value, the text on it and whether it only
// shows activity (no known end).
struct ProgressBarState {
  int minimum = 0;
  int maximum = 0;
  int value = 0;
  std::string text;
  bool indeterminate = false;

  // The filled part, 0 to 1; an empty range is drawn empty.
  double Fraction() const;
  bool operator==(const ProgressBarState&) const = default;
};

// The width of a text in the label's font, in logical pixels.
using TextWidth = std::function<double(const std::string& text)>;

// `text` fitted to `available` pixels: a text that fits, or an empty one, is
// returned as it is; otherwise its last n characters (n = its length in
// characters scaled by available / width, rounded half up) after "...".
// Characters are UTF-8 code points, never split.
std::string ShortenToWidth(const std::string& text, double available, const TextWidth& width);

class InstallProgressModel {
 public:
  // A visible change, to run on the UI thread.
  using UiTask = std::function<void()>;

  // `messages` must outlive the model; `width` measures the operation
  // label's text, `available` is the width it may take.
  InstallProgressModel(const MessageTable& messages, TextWidth width, double available);

  // Unpacking thread: the events. Each returns its visible change.
  UiTask Start(int pack_count);
  UiTask NextPack(const std::string& name, int number, int entry_count);
  UiTask File(int position, const std::string& path);
  UiTask Message(const std::string& message);
  UiTask SubSteps(int count);
  UiTask Restart(const std::string& name, const std::string& overall_message,
                 const std::string& tip, int pack_count);

  // UI thread: the end of the unpacking, successful or not. `last_page`:
  // this page is the wizard's last, so there is nowhere to go next.
  void Stop(bool success, bool last_page);

  // Set by Stop, read by the wizard's navigation on any thread.
  bool validated() const { return validated_.load(); }
  // Whether Stop left Next usable: only after a success, with a page after
  // this one.
  bool next_enabled() const { return next_enabled_; }

  const ProgressBarState& pack_bar() const { return pack_bar_; }
  const ProgressBarState& overall_bar() const { return overall_bar_; }
  const std::string& tip_label() const { return tip_label_; }
  const std::string& overall_label() const { return overall_label_; }
  const std::string& operation() const { return operation_; }
  bool operation_enabled() const { return operation_enabled_; }

 private:
  void ShowStart();

  const MessageTable& messages_;
  TextWidth width_;
  double available_;

  // Counters, written by the unpacking thread.
  std::atomic<int> pack_count_{0};
  std::atomic<int> current_step_{0};
  std::atomic<bool> validated_{false};

  // What is drawn, UI thread only.
  ProgressBarState pack_bar_;
  ProgressBarState overall_bar_;
  std::string tip_label_;
  std::string overall_label_;
  std::string operation_ = " ";
  bool operation_enabled_ = true;
  bool next_enabled_ = false;
};

}  // namespace tarvenix

#endif  // PANELS_INSTALL_PROGRESS_MODEL_H_

/*
 * Keeps the state behind an installation progress page: two bars, their labels and the current
 * operation. Most reports work in two stages: the call itself updates the counters, and the task
 * it returns changes the displayed state when it is run. Tasks capture `this`, so the model must
 * outlive those still waiting. Stop is the exception and changes the state directly.
 */
#include "panels/install_progress_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvenix {
namespace {

// Byte offsets at which each UTF-8 code point of `text` begins.
std::vector<size_t> CodePointStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a code point. The two
    // bytes C3 A9 therefore yield one start.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  return starts;
}

}  // namespace

double ProgressBarState::Fraction() const {
  // An empty range counts as no progress and avoids dividing by zero.
  if (maximum <= minimum) return 0.0;
  // For a range of 0 to 8, a value of 2 gives 0.25 and a value of 10 gives 1.0.
  const int clamped = std::clamp(value, minimum, maximum);
  return static_cast<double>(clamped - minimum) / (maximum - minimum);
}

// Keeps the end of the text, where a path has its file name, in proportion to the space. Ten code
// points measuring 100 with 45 available give floor(4.5 + 0.5) = 5, so the last five follow the
// dots.
std::string ShortenToWidth(const std::string& text, double available, const TextWidth& width) {
  if (text.empty()) return text;
  const double text_width = width(text);
  if (text_width <= 0) return text;
  const double scale = available / text_width;
  if (scale >= 1) return text;
  const std::vector<size_t> starts = CodePointStarts(text);
  const auto kept =
      static_cast<size_t>(std::floor(static_cast<double>(starts.size()) * scale + 0.5));
  // Rounding can reach the full length, as with ten code points at scale 0.96; nothing is cut
  // then.
  if (kept >= starts.size()) return text;
  // Without this case the index below would be one past the last start.
  if (kept == 0) return "...";
  return "..." + text.substr(starts[starts.size() - kept]);
}

InstallProgressModel::InstallProgressModel(const MessageTable& messages, TextWidth width,
                                           double available)
    : messages_(messages), width_(std::move(width)), available_(available) {
  pack_bar_.text = messages_.Get("InstallPanel.begin");
  tip_label_ = messages_.Get("InstallPanel.tip");
  overall_label_ = messages_.Get("InstallPanel.progress");
}

void InstallProgressModel::ShowStart() {
  const int count = pack_count_.load();
  overall_bar_.minimum = 0;
  overall_bar_.maximum = count;
  // With one pack the overall bar would sit at 0 / 1 for the whole run.
  if (count == 1) overall_bar_.indeterminate = true;
  overall_bar_.text = "0 / " + std::to_string(count);
}

InstallProgressModel::UiTask InstallProgressModel::Start(int pack_count) {
  pack_count_ = pack_count;
  return [this] { ShowStart(); };
}

InstallProgressModel::UiTask InstallProgressModel::NextPack(const std::string& name, int number,
                                                            int entry_count) {
  // Reset in the call, not in the task, because File and Message also count when called.
  current_step_ = 0;
  return [this, name, number, entry_count] {
    pack_bar_.minimum = 0;
    pack_bar_.maximum = entry_count;
    pack_bar_.value = 0;
    pack_bar_.text = name;
    // The bar shows finished packs, the text the current one: pack 2 of 5 gives value 1 and "2 /
    // 5".
    overall_bar_.value = number - 1;
    overall_bar_.text = std::to_string(number) + " / " + std::to_string(pack_count_.load());
  };
}

InstallProgressModel::UiTask InstallProgressModel::File(int position, const std::string& path) {
  ++current_step_;
  return [this, position, path] {
    // Positions count directories too and start at 1, so the last file but
    // one may already fill the bar.
    pack_bar_.value = std::min(position + 1, pack_bar_.maximum);
    operation_ = ShortenToWidth(path, available_, width_);
  };
}

InstallProgressModel::UiTask InstallProgressModel::Message(const std::string& message) {
  // The task carries its own step number, as further calls may raise the counter before it runs.
  const int step = ++current_step_;
  return [this, message, step] {
    operation_ = ShortenToWidth(message, available_, width_);
    pack_bar_.value = step;
  };
}

InstallProgressModel::UiTask InstallProgressModel::SubSteps(int count) {
  return [this, count] { pack_bar_.maximum = count; };
}

InstallProgressModel::UiTask InstallProgressModel::Restart(const std::string& /*name*/,
                                                           const std::string& overall_message,
                                                           const std::string& tip, int pack_count) {
  current_step_ = 0;
  pack_count_ = pack_count;
  return [this, overall_message, tip] {
    overall_label_ = overall_message;
    tip_label_ = tip;
    ShowStart();
  };
}

void InstallProgressModel::Stop(bool success, bool last_page) {
  const int count = pack_count_.load();
  overall_bar_.value = overall_bar_.maximum;
  // A pack without entries has maximum 0, for which Fraction gives 0. Raising it to 1 before the
  // value is set makes the bar full.
  pack_bar_.maximum = std::max(pack_bar_.maximum, 1);
  pack_bar_.value = pack_bar_.maximum;
  pack_bar_.text = messages_.Get(success ? "InstallPanel.finished" : "installer.error");
  if (count == 1) overall_bar_.indeterminate = false;
  overall_bar_.text = std::to_string(count) + " / " + std::to_string(count);
  operation_ = " ";
  operation_enabled_ = false;
  next_enabled_ = success && !last_page;
  // Set after a failure too; only next_enabled_ depends on success.
  validated_ = true;
}

}  // namespace tarvenix

/*
 * Turns progress calls from the unpacking thread into changes of a model and then of the widgets.
 * The listener methods wrap their change in a task for Queue(), the UI thread runs it, and
 * Render() copies the model's state to the labels and bars. Blocking and releasing input happens
 * inside these tasks too, so it keeps its place among the other changes. Widget() must have run
 * before Activate() or the first event, because it creates the model and the widgets they use.
 */
#include "panels/gui/qx_install_panel.h"

#include "framework/gui/ui_thread.h"
#include "panels/gui/page_widgets.h"

namespace tarvenix {
namespace {

// The operation label keeps this much of the frame's width free.
constexpr int kOperationMargin = 200;
constexpr int kPageHeight = 150;
constexpr guint kPulseMilliseconds = 100;

GtkWidget* NewBar(const std::string& accessible_name) {
  GtkWidget* bar = gtk_progress_bar_new();
  gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(bar), TRUE);
  SetAccessibleName(bar, accessible_name);
  return bar;
}

}  // namespace

QXInstallPanel::QXInstallPanel(InstallerContext& context, const PanelRecord& panel)
    : context_(context), panel_(panel) {}

// The timer holds a bare pointer to the overall bar, so left running it could pulse a widget that
// is gone.
QXInstallPanel::~QXInstallPanel() {
  if (pulse_source_ != 0) g_source_remove(pulse_source_);
}

GtkWidget* QXInstallPanel::Widget() {
  if (root_ != nullptr) return root_;
  // The measuring callback uses operation_, which is still null here, so it must not be called
  // before that label is made below. The last argument is the room for the text: a frame 800
  // pixels wide leaves 600.
  model_ = std::make_unique<InstallProgressModel>(
      context_.data->messages, [this](const std::string& text) { return TextWidth(text); },
      frame().width() - kOperationMargin);
  root_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_set_border_width(GTK_CONTAINER(root_), 12);
  // The display preferences anchor page contents at the top left.
  gtk_widget_set_valign(root_, GTK_ALIGN_START);

  GdkPixbuf* icon = frame().Icon("preferences");
  gtk_box_pack_start(GTK_BOX(root_),
                     NewIconLabel(icon, "Progress", model_->tip_label(), &tip_label_), FALSE, FALSE,
                     0);
  operation_ = gtk_label_new(model_->operation().c_str());
  gtk_label_set_xalign(GTK_LABEL(operation_), 0);
  gtk_label_set_single_line_mode(GTK_LABEL(operation_), TRUE);
  // A path is already cut to the frame's measure; should the page be
  // narrower still, the label gives up its head rather than widen the page.
  gtk_label_set_ellipsize(GTK_LABEL(operation_), PANGO_ELLIPSIZE_START);
  // Keeps the natural width of the ellipsized label tiny, so a long path does not ask for room;
  // the vertical box still stretches it over the full row.
  gtk_label_set_max_width_chars(GTK_LABEL(operation_), 1);
  gtk_box_pack_start(GTK_BOX(root_), operation_, FALSE, FALSE, 0);
  pack_bar_ = NewBar(model_->tip_label());
  gtk_box_pack_start(GTK_BOX(root_), pack_bar_, FALSE, FALSE, 0);
  GtkWidget* overall = NewIconLabel(icon, "Progress", model_->overall_label(), &overall_label_);
  gtk_widget_set_margin_top(overall, 5);
  gtk_box_pack_start(GTK_BOX(root_), overall, FALSE, FALSE, 0);
  overall_bar_ = NewBar(model_->overall_label());
  gtk_box_pack_start(GTK_BOX(root_), overall_bar_, FALSE, FALSE, 0);
  // Comes last, as it writes to the labels and bars created above.
  Render();
  return root_;
}

// Uses the operation label's font, so the result matches what that label will draw.
double QXInstallPanel::TextWidth(const std::string& text) {
  PangoLayout* layout = gtk_widget_create_pango_layout(operation_, text.c_str());
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  return width;
}

// Compares identifiers because panel_ is a copy, not the record in the list. An empty list counts
// as being on the last page.
bool QXInstallPanel::IsLastPage() const {
  const std::vector<PanelRecord>& panels = context_.data->panels;
  return panels.empty() || panels.back().panel_id == panel_.panel_id;
}

void QXInstallPanel::Activate() {
  // Three quarters of the page area's width, and a fixed height.
  GtkWidget* area = gtk_widget_get_parent(root_);
  // GTK reports a width of 1 for a widget not yet laid out, and a missing parent counts as 0; both
  // fall back to the frame's width.
  int width = area != nullptr ? gtk_widget_get_allocated_width(area) : 0;
  if (width <= 1) width = frame().width();
  // The quarter is rounded down: 801 gives 801 - 200 = 601. The request is a minimum, so taller
  // contents still get their height.
  gtk_widget_set_size_request(root_, width - width / 4, kPageHeight);
  gtk_widget_set_halign(root_, GTK_ALIGN_CENTER);
  frame().LockNext();
  frame().LockPrevious();
  // Started last, since events can arrive as soon as the worker runs; size and locks are settled
  // by then.
  frame().Install(*this);
}

// A UI callback is posted just when Push() returns true; otherwise the task is left to one posted
// earlier. Drawing once after Drain() lets several changes share one redraw. The callback captures
// the page, which must outlive it.
void QXInstallPanel::Queue(InstallProgressModel::UiTask change, bool replaceable) {
  if (queue_.Push(std::move(change), replaceable)) {
    RunOnUiThread([this] {
      queue_.Drain();
      Render();
    });
  }
}

void QXInstallPanel::StartAction(const std::string& /*name*/, int pack_count) {
  InstallProgressModel::UiTask show = model_->Start(pack_count);
  Queue([this, show] {
    frame().BlockInput();
    show();
  });
}

void QXInstallPanel::NextStep(const std::string& pack_name, int pack_number, int entry_count) {
  Queue(model_->NextPack(pack_name, pack_number, entry_count));
}

// If files 41, 42 and 43 are reported before a redraw, the bar may go straight to 43. The other
// events are not replaceable, as dropping a new pack or a restart would lose state that later ones
// build on.
void QXInstallPanel::Progress(int position, const std::string& path) {
  Queue(model_->File(position, path), /*replaceable=*/true);
}

void QXInstallPanel::ProgressMessage(const std::string& message) {
  Queue(model_->Message(message));
}

void QXInstallPanel::SetSubStepNo(int count) { Queue(model_->SubSteps(count)); }

// Blocks input itself, so it does not depend on an earlier StartAction().
void QXInstallPanel::RestartAction(const std::string& name, const std::string& overall_message,
                                   const std::string& tip, int count) {
  InstallProgressModel::UiTask show = model_->Restart(name, overall_message, tip, count);
  Queue([this, show] {
    frame().BlockInput();
    show();
  });
}

// The result and the page's position are read when the task runs, not when it is queued. Previous
// is locked after the release, so the lock is what remains.
void QXInstallPanel::StopAction() {
  Queue([this] {
    frame().ReleaseInput();
    frame().LockPrevious();
    model_->Stop(context_.data->install_success, IsLastPage());
    // From here on leaving is no loss: nothing asks before the installer
    // closes.
    context_.data->can_close = true;
    // Asked after Stop(), which is given the result; if the answer is no, Next keeps the lock set
    // by Activate().
    if (model_->next_enabled()) frame().UnlockNext();
  });
}

void QXInstallPanel::RenderBar(GtkWidget* bar, const ProgressBarState& state) {
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(bar), state.text.c_str());
  // Setting a fraction would take the bar out of GTK's pulsing mode, so an indeterminate bar gets
  // just its text.
  if (!state.indeterminate) gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), state.Fraction());
}

void QXInstallPanel::Render() {
  gtk_label_set_text(GTK_LABEL(tip_label_), model_->tip_label().c_str());
  gtk_label_set_text(GTK_LABEL(overall_label_), model_->overall_label().c_str());
  gtk_label_set_text(GTK_LABEL(operation_), model_->operation().c_str());
  gtk_widget_set_sensitive(operation_, model_->operation_enabled());
  RenderBar(pack_bar_, model_->pack_bar());
  RenderBar(overall_bar_, model_->overall_bar());

  // An indeterminate bar shows activity by moving on its own.
  const bool pulsing = model_->overall_bar().indeterminate;
  // The id keeps repeated renders from adding a second timer. The first render with a definite
  // state removes it; timer and render share the UI thread, so no pulse can slip in after the
  // fraction is set.
  if (pulsing && pulse_source_ == 0) {
    pulse_source_ = g_timeout_add(
        kPulseMilliseconds,
        +[](gpointer bar) -> gboolean {
          gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
          return G_SOURCE_CONTINUE;
        },
        overall_bar_);
  } else if (!pulsing && pulse_source_ != 0) {
    g_source_remove(pulse_source_);
    pulse_source_ = 0;
  }
}

}  // namespace tarvenix

/*
 * Builds the wizard's window and turns the GTK main loop by hand while a page is on show. RunPage
 * waits until step_, quit_asked_ or stopping_ is set: Go sets the first from WizardNavigation's
 * answer, Exit the second, CheckStop the third. Locks and blocks are kept in nav_, and ShowButtons
 * copies them to the widgets. Install runs the unpacker on worker_, whose last act is to queue
 * UnpackingEnded, so the flags and widgets here are changed on the UI thread.
 */
#include "framework/gui/wizard_window.h"

#include <cstdio>

#include "framework/gui/ui_thread.h"
#include "framework/install/installation_end.h"
#include "framework/install/unpack_step.h"

namespace tarvenix {
namespace {

// How often the UI looks whether a signal asked the run to stop.
constexpr guint kStopPollMilliseconds = 100;
// The frame icon is a large picture; window managers want small ones.
constexpr int kFrameIconSizes[] = {16, 32, 48, 128};

// The message-table text of `id` with the installer's variables in place,
// else the text of `fallback_id`.
std::string FrameText(const InstallData& data, const char* id, const char* fallback_id) {
  const std::string* text = data.messages.Find(id);
  return data.variables.Replace(text != nullptr ? *text : data.messages.Get(fallback_id));
}

// Gives screen readers a name for a widget without text, such as the images of the frame.
void SetAccessibleName(GtkWidget* widget, const std::string& name) {
  atk_object_set_name(gtk_widget_get_accessible(widget), name.c_str());
}

}  // namespace

WizardWindow::WizardWindow(InstallerContext& context, const WizardLook& look, IconMap& icons,
                           GtkPrompt& prompt)
    : context_(context), look_(look), icons_(icons), prompt_(prompt) {
  // Creates window_, which the prompt needs as its parent in the next step.
  Build();
  prompt_.SetParent(GTK_WINDOW(window_));
  // The timer also wakes the blocking loop in RunPage, so a stop is noticed within about a tenth
  // of a second even when the user does nothing. Its id is kept because the callback holds `this`
  // and must be removed before the window object goes.
  stop_poll_ = g_timeout_add(kStopPollMilliseconds, &WizardWindow::OnStopPoll, this);
}

WizardWindow::~WizardWindow() {
  // The worker's last task refers to this window: let it run first.
  while (unpacking_) g_main_context_iteration(nullptr, TRUE);
  if (stop_poll_ != 0) g_source_remove(stop_poll_);
  // The prompt outlives this window, so it must let go of the parent before that is destroyed.
  prompt_.SetParent(nullptr);
  gtk_widget_destroy(window_);
}

void WizardWindow::Build() {
  const InstallData& data = *context_.data;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_),
                       FrameText(data, "installer.reversetitle", "installer.title").c_str());
  gtk_window_set_resizable(GTK_WINDOW(window_), look_.resizable);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  if (GdkPixbuf* icon = icons_.Icon("JFrameIcon")) {
    GList* sizes = nullptr;
    for (int size : kFrameIconSizes) {
      // Scaling returns a new reference, which the list owns. The window takes references of its
      // own, so the list is freed together with its pictures afterwards.
      sizes = g_list_append(sizes, gdk_pixbuf_scale_simple(icon, size, size, GDK_INTERP_BILINEAR));
    }
    gtk_window_set_icon_list(GTK_WINDOW(window_), sizes);
    g_list_free_full(sizes, g_object_unref);
  }
  g_signal_connect(window_, "delete-event", G_CALLBACK(&WizardWindow::OnDelete), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(&WizardWindow::OnKeyPress), this);

  // While input is blocked a transparent box over everything takes the
  // pointer; keys are held back in OnKey.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(window_), overlay);
  GtkWidget* frame = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // A size request is a minimum: a resizable window can grow beyond the look's size but not shrink
  // below it.
  gtk_widget_set_size_request(frame, look_.width, look_.height);
  gtk_container_add(GTK_CONTAINER(overlay), frame);
  input_catcher_ = gtk_event_box_new();
  // Without a visible window of its own the box draws nothing, yet placed above its child it still
  // receives the pointer events.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(input_catcher_), FALSE);
  gtk_event_box_set_above_child(GTK_EVENT_BOX(input_catcher_), TRUE);
  // Keeps the catcher out of the gtk_widget_show_all at the end of Build; otherwise the wizard
  // would start with its input blocked. ShowButtons decides when it is visible.
  gtk_widget_set_no_show_all(input_catcher_, TRUE);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), input_catcher_);

  // Without the strip heading_text_ stays null, which RunPage checks before setting a headline.
  if (look_.use_heading_panel) {
    gtk_box_pack_start(GTK_BOX(frame), BuildHeading(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(frame), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE,
                       0);
  }

  GtkWidget* body = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(body), 8);
  if (GdkPixbuf* side = icons_.Resource("Installer.image")) {
    GtkWidget* image = gtk_image_new_from_pixbuf(side);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    SetAccessibleName(image, "Installer image");
    gtk_box_pack_start(GTK_BOX(body), image, FALSE, FALSE, 0);
  }
  // Pages are laid out in whatever room is left: the frame keeps its size
  // whatever a page would like.
  GtkWidget* area = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(area), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  pages_ = gtk_stack_new();
  gtk_widget_set_halign(pages_, GTK_ALIGN_FILL);
  gtk_widget_set_valign(pages_, GTK_ALIGN_FILL);
  gtk_container_add(GTK_CONTAINER(area), pages_);
  gtk_box_pack_start(GTK_BOX(body), area, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(frame), body, TRUE, TRUE, 0);

  gtk_box_pack_start(GTK_BOX(frame), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(frame), BuildButtons(), FALSE, FALSE, 0);
  // Shows the contents but not window_ itself, so nothing appears until Show, after the pages were
  // added.
  gtk_widget_show_all(overlay);
}

GtkWidget* WizardWindow::BuildHeading() {
  const InstallData& data = *context_.data;
  GtkWidget* strip = gtk_event_box_new();
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(row), 6);
  gtk_container_add(GTK_CONTAINER(strip), row);

  heading_text_ = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(heading_text_), 0);
  // GTK applies the line limit to a label that both wraps and ellipsizes. With a count of 1 a long
  // headline is cut on its single line; with 2 it wraps once and is cut at the end of the second
  // line.
  gtk_label_set_line_wrap(GTK_LABEL(heading_text_), look_.heading_line_count > 1);
  gtk_label_set_lines(GTK_LABEL(heading_text_), look_.heading_line_count);
  gtk_label_set_ellipsize(GTK_LABEL(heading_text_), PANGO_ELLIPSIZE_END);
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  // A factor on the theme's font size and not a size in points: 1.5 makes the headline half as
  // large again as normal text.
  pango_attr_list_insert(attrs, pango_attr_scale_new(look_.heading_font_size));
  gtk_label_set_attributes(GTK_LABEL(heading_text_), attrs);
  pango_attr_list_unref(attrs);
  atk_object_set_role(gtk_widget_get_accessible(heading_text_), ATK_ROLE_HEADING);

  GtkWidget* image = nullptr;
  if (GdkPixbuf* heading = icons_.Resource("Heading.image")) {
    image = gtk_image_new_from_pixbuf(heading);
    SetAccessibleName(image, "Heading image");
  }
  if (image != nullptr && look_.heading_image_on_left) {
    gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(row), heading_text_, TRUE, TRUE, 0);
  if (image != nullptr && !look_.heading_image_on_left) {
    gtk_box_pack_end(GTK_BOX(row), image, FALSE, FALSE, 0);
  }

  if (look_.heading_background) {
    // Room for the hash sign, six hex digits and the closing null, which fits colours up to
    // 0xffffff.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06x", *look_.heading_background);
    // Text stays readable on the strip whatever the desktop's theme.
    const uint32_t rgb = *look_.heading_background;
    // Weighted brightness from 0 to 255; the weights add up to 1000. For 0x336699 the sum is
    // 51*299 + 102*587 + 153*114 = 92565, giving 92 and white text. For 0xffcc00 it is 195993,
    // giving 195 and black text.
    const int brightness =
        (((rgb >> 16) & 0xff) * 299 + ((rgb >> 8) & 0xff) * 587 + (rgb & 0xff) * 114) / 1000;
    const std::string css = std::string("* { background-color: ") + colour +
                            "; color: " + (brightness > 127 ? "#000000" : "#ffffff") + "; }";
    GObjectPtr<GtkCssProvider> provider = AdoptRef(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
    // A provider added to one style context does not reach the widget's children, so the label
    // needs it as well as the strip. The contexts keep their own references when `provider` goes
    // out of scope.
    for (GtkWidget* widget : {strip, heading_text_}) {
      gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                     GTK_STYLE_PROVIDER(provider.get()),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
  }
  (void)data;
  return strip;
}

GtkWidget* WizardWindow::BuildButtons() {
  const InstallData& data = *context_.data;
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(row), 8);
  const std::string credit = data.variables.Replace(data.messages.Get("installer.madewith"));
  // A message table without this entry, or one whose text comes out empty, gives a button row
  // without a credit line.
  if (data.messages.Contains("installer.madewith") && !credit.empty()) {
    GtkWidget* label = gtk_label_new(credit.c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(label), "dim-label");
    gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 0);
  }
  previous_ = gtk_button_new_with_label(data.messages.Get("installer.prev").c_str());
  next_ = gtk_button_new_with_label(data.messages.Get("installer.next").c_str());
  quit_ = gtk_button_new_with_label(data.messages.Get("installer.quit").c_str());
  SetButtonIcon(previous_, "stepback");
  SetButtonIcon(next_, "stepforward");
  SetButtonIcon(quit_, "stop");
  // Packing from the end fills the row from the right, so Quit goes in first and the row reads
  // Previous, Next, Quit.
  gtk_box_pack_end(GTK_BOX(row), quit_, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(row), next_, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(row), previous_, FALSE, FALSE, 0);
  gtk_widget_set_can_default(next_, TRUE);
  gtk_window_set_default(GTK_WINDOW(window_), next_);

  // The swapped connection passes `this` as the first argument, which lets a lambda without
  // captures serve as a plain C callback.
  g_signal_connect_swapped(
      previous_, "clicked",
      G_CALLBACK(+[](WizardWindow* self) { self->Go(WizardNavigation::Move::kPrevious); }), this);
  g_signal_connect_swapped(
      next_, "clicked",
      G_CALLBACK(+[](WizardWindow* self) { self->Go(WizardNavigation::Move::kNext); }), this);
  g_signal_connect_swapped(quit_, "clicked", G_CALLBACK(+[](WizardWindow* self) { self->Exit(); }),
                           this);
  return row;
}

void WizardWindow::SetButtonIcon(GtkWidget* button, const std::string& icon_id) {
  GdkPixbuf* icon = look_.use_button_icons && !icon_id.empty() ? icons_.Icon(icon_id) : nullptr;
  if (icon == nullptr) {
    // Clears an image set earlier, so SetQuitButton with an empty icon id removes the stop icon.
    gtk_button_set_image(GTK_BUTTON(button), nullptr);
    return;
  }
  gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_pixbuf(icon));
  // Without this the desktop's setting for images in buttons could hide the icon.
  gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
}

void WizardWindow::AddPage(GtkWidget* content) {
  // A GtkStack can switch only to a child that is itself visible, so the content is shown here,
  // well before RunPage selects it.
  gtk_widget_show_all(content);
  gtk_container_add(GTK_CONTAINER(pages_), content);
}

void WizardWindow::Show() { gtk_widget_show(window_); }

void WizardWindow::Hide() { gtk_widget_hide(window_); }

WizardWindow::Leave WizardWindow::RunPage(GtkWidget* content, const std::string& headline,
                                          ConfirmQuitType confirm_quit, bool has_previous,
                                          bool is_last, NavigablePage& page,
                                          const std::function<void()>& activate, PageStep* step) {
  // Set before `activate` runs, because a page that skips itself there goes through Go, which does
  // nothing without a page.
  page_ = &page;
  // The decisions of the previous page are cleared, but stopping_ is not: once a stop is set, a
  // further page would end without waiting for the user.
  step_.reset();
  quit_asked_ = false;
  nav_.EnterPage(confirm_quit, has_previous, is_last);
  if (heading_text_ != nullptr) gtk_label_set_text(GTK_LABEL(heading_text_), headline.c_str());
  gtk_stack_set_visible_child(GTK_STACK(pages_), content);
  ShowButtons();
  activate();
  // Activate may have locked, unlocked or blocked something, so the widgets are matched to nav_
  // once more before the user can act.
  ShowButtons();
  // The page's own first control (the licence's check box) may have taken
  // the focus in Activate; otherwise Next has it.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
  // Focus left on a widget outside this page, for instance a button of the frame, does not count
  // as the page's choice. A disabled Next is not given the focus.
  if (focus == nullptr || !gtk_widget_is_ancestor(focus, content)) {
    if (gtk_widget_get_sensitive(next_)) gtk_widget_grab_focus(next_);
  }
  while (!step_ && !quit_asked_ && !stopping_) g_main_context_iteration(nullptr, TRUE);
  // From here until the next RunPage a click finds no page, and Go ignores it.
  page_ = nullptr;
  // When several things happened in one turn of the loop, a stop goes before Quit, and Quit before
  // a chosen step.
  if (stopping_) return Leave::kStop;
  if (quit_asked_) return Leave::kQuit;
  *step = *step_;
  return Leave::kStep;
}

void WizardWindow::ShowButtons() {
  const WizardNavigation::Buttons buttons = nav_.buttons();
  gtk_widget_set_sensitive(previous_, buttons.previous);
  gtk_widget_set_sensitive(next_, buttons.next);
  gtk_widget_set_sensitive(quit_, buttons.quit);
  // No input reaches the page while it is blocked, nor while the unpacker
  // runs, whatever the page asked: a half-written installation must not be
  // left or changed under the worker's feet.
  const bool blocked = nav_.blocked();
  gtk_widget_set_visible(input_catcher_, blocked);
  // There is no GDK window until window_ is realized; before that the cursor is left alone and a
  // later call sets it.
  if (GdkWindow* surface = gtk_widget_get_window(window_)) {
    GObjectPtr<GdkCursor> wait;
    if (blocked) wait = AdoptRef(gdk_cursor_new_from_name(gtk_widget_get_display(window_), "wait"));
    // A null cursor gives the window back its normal pointer. GDK keeps its own reference to a
    // cursor that is set.
    gdk_window_set_cursor(surface, wait.get());
  }
}

void WizardWindow::Go(WizardNavigation::Move move) {
  // The first decision on a page stands: a second click handled before RunPage returns cannot
  // replace the step or run the page's checks again.
  if (page_ == nullptr || step_ || quit_asked_ || stopping_) return;
  step_ = nav_.Go(move, *page_);
}

// This call and the five after it change nav_ and then refresh the widgets, so a button's real
// state follows from the rules there and not from the last request alone.
void WizardWindow::LockNext() {
  nav_.LockNext();
  ShowButtons();
}

void WizardWindow::UnlockNext() {
  nav_.UnlockNext();
  ShowButtons();
}

void WizardWindow::LockPrevious() {
  nav_.LockPrevious();
  ShowButtons();
}

void WizardWindow::UnlockPrevious() {
  nav_.UnlockPrevious();
  ShowButtons();
}

void WizardWindow::BlockInput() {
  nav_.Block();
  ShowButtons();
}

void WizardWindow::ReleaseInput() {
  nav_.Release();
  ShowButtons();
}

// When a skip during Activate yields a step, the loop in RunPage does not turn at all, so the page
// takes no input.
void WizardWindow::SkipPage() { Go(WizardNavigation::Move::kSkip); }

void WizardWindow::SetQuitButton(const std::string& text, const std::string& icon_id) {
  gtk_button_set_label(GTK_BUTTON(quit_), text.c_str());
  SetButtonIcon(quit_, icon_id);
}

void WizardWindow::Exit() {
  // Also ignores a second Quit, so the question is not put again once leaving has been settled.
  if (!nav_.QuitAllowed() || quit_asked_ || stopping_) return;
  if (nav_.QuitAsks(context_.data->can_close)) {
    const InstallData& data = *context_.data;
    const Prompt::Answer answer =
        prompt_.Confirm(Prompt::Type::kQuestion,
                        FrameText(data, "installer.quit.reversetitle", "installer.quit.title"),
                        FrameText(data, "installer.quit.reversemessage", "installer.quit.message"),
                        Prompt::Options::kYesNo, Prompt::Answer::kNo);
    // Closing the question without an answer must not end the wizard, so whatever is not a clear
    // Yes stays on the page.
    if (answer != Prompt::Answer::kYes) return;
  }
  // Only a flag: RunPage sees it when control is back in its loop and returns kQuit.
  quit_asked_ = true;
}

void WizardWindow::Install(ProgressListener& progress) {
  // One installation per run: the page that unpacks is never shown twice.
  if (unpacking_ || worker_.joinable()) return;
  // Set before the thread starts, so that a stop noticed from now on waits for the worker, and so
  // does the destructor.
  unpacking_ = true;
  nav_.StartUnpacking();
  ShowButtons();
  // Install returns at once. `progress` is captured by reference, so the listener must live until
  // UnpackingEnded has run.
  worker_ = std::thread([this, &progress] {
    RunUnpacker(context_, progress);
    // Queued after every visible change the listener handed over.
    RunOnUiThread([this] { UnpackingEnded(); });
  });
}

void WizardWindow::UnpackingEnded() {
  // Queuing this task was the worker's last act, so the join does not hold up the UI for long.
  worker_.join();
  unpacking_ = false;
  nav_.EndUnpacking();
  ShowButtons();
  // A stop seen during unpacking did not set stopping_; looking again now ends the page without
  // waiting for the next poll.
  CheckStop();
}

void WizardWindow::ActivateDefaultButton() { Go(WizardNavigation::Move::kNext); }

bool WizardWindow::CheckStop() {
  if (!StopRequested(context_)) return false;
  // Nobody may be left waiting for a click; the unpacker, when it runs,
  // notices the stop itself and ends soon.
  prompt_.CloseOpen();
  // While the worker runs the page must stay, since its listener may still receive events. RunPage
  // therefore keeps turning until UnpackingEnded asks again.
  if (!unpacking_) stopping_ = true;
  return true;
}

bool WizardWindow::OnKey(GdkEventKey* event) {
  // Returning true ends the handling of the key here; false lets GTK pass it on to the focused
  // widget.
  if (nav_.blocked()) return true;
  switch (event->keyval) {
    case GDK_KEY_Escape:
      Exit();
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: {
      // A focused push button takes Enter itself, and a text field where
      // one types lines needs it; everywhere else Enter means Next.
      GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
      // Check boxes and radio buttons are toggle buttons and also count as GTK buttons, hence the
      // second test: Enter on a licence check box means Next and does not flip it.
      if (focus != nullptr && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return false;
      // A read-only text, such as a licence on display, does not need Enter, so there it means
      // Next too.
      if (focus != nullptr && GTK_IS_TEXT_VIEW(focus) &&
          gtk_text_view_get_editable(GTK_TEXT_VIEW(focus))) {
        return false;
      }
      ActivateDefaultButton();
      return true;
    }
    default:
      return false;
  }
}

gboolean WizardWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  // Closing the window from its title bar follows the same rules and asks the same question as the
  // Quit button.
  static_cast<WizardWindow*>(self)->Exit();
  return TRUE;  // the wizard ends the window itself
}

gboolean WizardWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  return static_cast<WizardWindow*>(self)->OnKey(event) ? TRUE : FALSE;
}

gboolean WizardWindow::OnStopPoll(gpointer self) {
  static_cast<WizardWindow*>(self)->CheckStop();
  // The timer goes on after a stop was seen, so a dialog opened later is closed as well.
  return G_SOURCE_CONTINUE;
}

}  // namespace tarvenix

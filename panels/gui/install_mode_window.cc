/*
 * Shows a window with two install choices and Cancel, and turns the toolkit's events into one
 * answer for a waiting caller. WaitForChoice builds the window on first use, then runs a nested
 * main loop; a button or the window's close box calls Choose, which stores the answer and ends
 * that loop. The window stays up after an answer, so the caller can ask again, until Close or the
 * destructor destroys it.
 */
#include "panels/gui/install_mode_window.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "framework/gui/gobject_ptr.h"
#include "framework/gui/icon_map.h"
#include "framework/gui/ui_thread.h"

namespace tarvenix {
namespace {

constexpr char kTitle[] = "Select Setup Install Mode";
constexpr int kWidth = 550;
constexpr int kHeight = 350;
constexpr int kLogoSize = 55;
constexpr int kButtonIconSize = 45;
constexpr char kImageFolder[] = "/com/bv/lumivane/install/";
constexpr char kForMeOnly[] = "Install for me only (recommended)";
constexpr char kForAllUsers[] = "Install for all users";

// The theme's background image is switched off because it would be drawn over the plain colour.
constexpr char kChoiceCss[] =
    "button { background-image: none; background-color: #ffffff; color: rgb(57,169,220);"
    " font-family: SansSerif; font-weight: bold; font-size: 15pt; }"
    "button:hover { background-color: #e8f4fb; }";
constexpr char kStripCss[] = "* { background-color: rgb(222,222,222); }";

// Styles this one widget; its children keep their own look. The style context takes a reference of
// its own on the provider, so the local one may go at the end. With no error argument, faulty CSS
// is not reported to the caller.
void UseCss(GtkWidget* widget, const char* css) {
  GObjectPtr<GtkCssProvider> provider = AdoptRef(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                 GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// An image of the chooser's folder, scaled smoothly; null when it cannot be
// read (the window goes without it).
GObjectPtr<GdkPixbuf> FolderImage(const InstallData& data, const std::string& name, int size) {
  std::string bytes, err;
  if (data.resources == nullptr ||
      !data.resources->GetBytes(std::string(kImageFolder) + name, &bytes, &err)) {
    return nullptr;
  }
  GObjectPtr<GdkPixbuf> image = DecodeImage(bytes, &err);
  // A size of 0 keeps the image as it is, as for the window icon. Otherwise both sides become
  // size, whatever the proportions: 90 x 60 at 45 becomes 45 x 45.
  if (!image || size <= 0) return image;
  return AdoptRef(gdk_pixbuf_scale_simple(image.get(), size, size, GDK_INTERP_BILINEAR));
}

class GtkInstallModeWindow : public InstallModeDialog {
 public:
  // Keeps a reference, so data must outlive the window; Build and ChoiceButton read it later.
  explicit GtkInstallModeWindow(const InstallData& data) : data_(data) {}
  ~GtkInstallModeWindow() override { Close(); }
  GtkInstallModeWindow(const GtkInstallModeWindow&) = delete;
  GtkInstallModeWindow& operator=(const GtkInstallModeWindow&) = delete;

  Choice WaitForChoice() override {
    Choice choice = Choice::kInterrupted;
    RunOnUiThreadAndWait([&] {
      if (window_ == nullptr) Build();
      gtk_window_present(GTK_WINDOW(window_));
      // Forgets the previous answer, and also a click that came while no loop was running.
      // Otherwise a loop ended from elsewhere would return an old choice instead of kInterrupted.
      choice_.reset();
      GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
      loop_ = loop;
      g_main_loop_run(loop);
      // Cleared before the loop is released, so that a later Choose does not quit a loop that is
      // gone.
      loop_ = nullptr;
      g_main_loop_unref(loop);
      choice = choice_.value_or(Choice::kInterrupted);
    });
    return choice;
  }

  void Close() override {
    RunOnUiThreadAndWait([this] {
      // Makes a repeated call, such as the destructor's after an explicit one, do nothing.
      // Clearing window_ below also lets a later WaitForChoice build a new window.
      if (window_ == nullptr) return;
      gtk_widget_destroy(window_);
      window_ = nullptr;
    });
  }

 private:
  void Choose(Choice choice) {
    choice_ = choice;
    if (loop_ != nullptr) g_main_loop_quit(loop_);
  }

  GtkWidget* ChoiceButton(const char* text, const char* image, Choice choice) {
    GtkWidget* button = gtk_button_new_with_label(text);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NORMAL);
    if (GObjectPtr<GdkPixbuf> icon = FolderImage(data_, image, kButtonIconSize)) {
      gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_pixbuf(icon.get()));
      gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
      gtk_button_set_image_position(GTK_BUTTON(button), GTK_POS_LEFT);
    }
    // Once an image is set, GTK puts a container between the button and its label, so the child is
    // a label just when there is no icon. The type check covers both cases.
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(button)); GTK_IS_LABEL(label)) {
      gtk_label_set_xalign(GTK_LABEL(label), 0);
    }
    gtk_widget_set_halign(button, GTK_ALIGN_FILL);
    gtk_widget_set_size_request(button, 50, 70);
    UseCss(button, kChoiceCss);
    // The choice travels on the button as an integer, because a plain C callback cannot capture
    // it. Both choice buttons can so share one handler.
    g_object_set_data(G_OBJECT(button), "choice", GINT_TO_POINTER(static_cast<int>(choice)));
    g_signal_connect(
        button, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer self) {
          const int chosen = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "choice"));
          static_cast<GtkInstallModeWindow*>(self)->Choose(static_cast<Choice>(chosen));
        }),
        this);
    return button;
  }

  void Build() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, kTitle);
    gtk_window_set_decorated(window, TRUE);
    gtk_window_set_default_size(window, kWidth, kHeight);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(window, TRUE);
    if (GObjectPtr<GdkPixbuf> icon = FolderImage(data_, "brevalon_popup_logo.png", 0)) {
      gtk_window_set_icon(window, icon.get());
    }
    g_signal_connect(window_, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       // Reports the close box as a choice. Were FALSE returned, GTK would destroy
                       // the window itself and window_ would be left dangling.
                       static_cast<GtkInstallModeWindow*>(self)->Choose(Choice::kClosed);
                       return TRUE;  // Close() takes the window down
                     }),
                     this);

    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_margin_top(row, 10);
    gtk_widget_set_margin_start(row, 5);
    gtk_widget_set_margin_end(row, 10);
    if (GObjectPtr<GdkPixbuf> logo = FolderImage(data_, "brevalon_logo.png", kLogoSize)) {
      GtkWidget* image = gtk_image_new_from_pixbuf(logo.get());
      gtk_widget_set_valign(image, GTK_ALIGN_START);
      gtk_widget_set_margin_end(image, 8);
      atk_object_set_name(gtk_widget_get_accessible(image), "Logo");
      gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
    }
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* heading = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(heading),
                         "<span foreground=\"black\"><b> Select install mode</b></span>");
    gtk_label_set_xalign(GTK_LABEL(heading), 0);
    gtk_box_pack_start(GTK_BOX(column), heading, FALSE, FALSE, 0);
    const std::string product = data_.variables.Get("APP_NAME").value_or("");
    // The name goes into Pango markup, where a raw ampersand or angle bracket could make the whole
    // text invalid. The escaped copy belongs to this code and is freed once text holds its
    // characters.
    gchar* escaped = g_markup_escape_text(product.c_str(), -1);
    const std::string text = std::string("\n<b> ") + escaped +
                             " </b> can be installed for you only, or for all \n   users "
                             "(administration privileges required). \n";
    g_free(escaped);
    GtkWidget* body = gtk_label_new(nullptr);
    gtk_label_set_markup(
        GTK_LABEL(body),
        ("<span font_family=\"Sans Serif\" size=\"12pt\">" + text + "</span>").c_str());
    gtk_label_set_xalign(GTK_LABEL(body), 0);
    gtk_box_pack_start(GTK_BOX(column), body, FALSE, FALSE, 0);
    GtkWidget* for_me = ChoiceButton(kForMeOnly, "arrow.png", Choice::kForMeOnly);
    gtk_widget_set_margin_top(for_me, 10);
    gtk_box_pack_start(GTK_BOX(column), for_me, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column),
                       ChoiceButton(kForAllUsers, "shield.png", Choice::kForAllUsers), FALSE, FALSE,
                       0);
    gtk_box_pack_start(GTK_BOX(row), column, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(page), row, TRUE, TRUE, 0);

    GtkWidget* strip = gtk_event_box_new();
    gtk_widget_set_margin_top(strip, 10);
    UseCss(strip, kStripCss);
    GtkWidget* strip_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget* cancel = gtk_button_new_with_mnemonic("_Cancel");
    gtk_widget_set_margin_top(cancel, 10);
    gtk_widget_set_margin_bottom(cancel, 10);
    gtk_widget_set_margin_end(cancel, 10);
    g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                       static_cast<GtkInstallModeWindow*>(self)->Choose(Choice::kCancel);
                     }),
                     this);
    gtk_box_pack_end(GTK_BOX(strip_row), cancel, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(strip), strip_row);
    gtk_box_pack_end(GTK_BOX(page), strip, FALSE, FALSE, 0);

    gtk_container_add(GTK_CONTAINER(window_), page);
    gtk_widget_show_all(window_);
    // The first choice has the keyboard from the start, so Space or Enter takes the installation
    // for this user.
    gtk_widget_grab_focus(for_me);
  }

  const InstallData& data_;
  GtkWidget* window_ = nullptr;
  // Set just while WaitForChoice runs its loop; null tells Choose that there is nothing to end.
  GMainLoop* loop_ = nullptr;
  std::optional<Choice> choice_;
};

}  // namespace

std::unique_ptr<InstallModeDialog> MakeGtkInstallModeWindow(const InstallData& data) {
  return std::make_unique<GtkInstallModeWindow>(data);
}

}  // namespace tarvenix

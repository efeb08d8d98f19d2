/*
 * Shows the usage statistics consent page and keeps the wizard's Next button locked until the box
 * is ticked. Widget builds the widgets once; Activate puts the page back to unticked and locked.
 * After that OnToggled carries the state of the box into the consent record and the Next button,
 * and IsValidated reads that record. The box and both links are HeldWidgets owned by the page, so
 * their handlers are disconnected when the page goes.
 */
#include "panels/gui/qx_analytics_panel.h"

#include "framework/files/java_preferences.h"
#include "framework/gui/gobject_ptr.h"
#include "framework/gui/icon_map.h"
#include "panels/analytics_consent.h"
#include "panels/browser_link.h"

namespace tarvenix {
namespace {

constexpr char kInfoIconEntry[] = "/com/bv/lumivane/install/info_small.png";
constexpr char kTermsColour[] = "#0000FF";
constexpr char kNoticeColour[] = "#6EE0FF";
constexpr int kNoticeRows = 7;
constexpr int kNoticeColumns = 40;

AnalyticsConsentPage RecordedConsent(InstallerContext& context) {
  return AnalyticsConsentPage(
      context.data->variables,
      JavaUserPreferences::FromProperties(context.data->properties, WritingFileSystem(context)),
      *context.logger);
}

// The page's own font: 11 on Linux, 13 elsewhere, counted in logical pixels
// (the sizes were chosen for a renderer that takes a point for a pixel).
std::string PageFont(const InstallData& data) {
  return data.properties.IsLinux() ? "Arial 11px" : "Arial 13px";
}

// The image of an archive entry, or null.
GObjectPtr<GdkPixbuf> LoadImage(const Resources* resources, const std::string& name) {
  std::string bytes, err;
  if (resources == nullptr || !resources->GetBytes(name, &bytes, &err)) return nullptr;
  return DecodeImage(bytes, &err);
}

// A label drawn in `font`, and in `colour` underlined when asked.
GtkWidget* Label(const std::string& text, const std::string& font, const char* colour,
                 bool underline) {
  GtkWidget* label = gtk_label_new(text.c_str());
  // The list takes over the attributes inserted into it, and the label takes its own reference on
  // the list, hence the single unref below. The font attribute copies the description, which can
  // be freed at once.
  PangoAttrList* attributes = pango_attr_list_new();
  if (!font.empty()) {
    PangoFontDescription* description = pango_font_description_from_string(font.c_str());
    pango_attr_list_insert(attributes, pango_attr_font_desc_new(description));
    pango_font_description_free(description);
  }
  if (colour != nullptr) {
    PangoColor rgb;
    if (pango_color_parse(&rgb, colour)) {
      pango_attr_list_insert(attributes, pango_attr_foreground_new(rgb.red, rgb.green, rgb.blue));
    }
  }
  if (underline)
    pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  gtk_label_set_attributes(GTK_LABEL(label), attributes);
  pango_attr_list_unref(attributes);
  return label;
}

void UseCss(GtkWidget* widget, const char* css) {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

}  // namespace

QXAnalyticsPanel::QXAnalyticsPanel(InstallerContext& context)
    : context_(context), consent_(RecordedConsent(context)) {}

std::unique_ptr<HeldWidget> QXAnalyticsPanel::Link(const std::string& text,
                                                   const std::string& address, const char* colour,
                                                   bool underline, const char* font,
                                                   GdkPixbuf* icon) {
  auto link = std::make_unique<HeldWidget>(gtk_link_button_new(address.c_str()), this);
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  if (icon != nullptr) {
    gtk_box_pack_start(GTK_BOX(content), gtk_image_new_from_pixbuf(icon), FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(content), Label(text, font != nullptr ? font : "", colour, underline),
                     FALSE, FALSE, 0);
  // A link button is born with a label showing the address, and a button holds one child, so the
  // label must go before the box with icon and text can be added.
  gtk_container_remove(GTK_CONTAINER(link->get()), gtk_bin_get_child(GTK_BIN(link->get())));
  gtk_container_add(GTK_CONTAINER(link->get()), content);
  gtk_widget_set_tooltip_text(link->get(), address.c_str());
  // The button's own label is gone, so a screen reader has to be told the text.
  atk_object_set_name(gtk_widget_get_accessible(link->get()), text.c_str());
  UseCss(link->get(), "button { padding: 0 2px; min-height: 0; }");
  link->Connect("activate-link", G_CALLBACK(OnActivateLink));
  return link;
}

GtkWidget* QXAnalyticsPanel::Widget() {
  // Later calls return the same widgets. Building again would replace the HeldWidgets and lose the
  // tick.
  if (root_ != nullptr) return root_;
  const std::string font = PageFont(*context_.data);

  box_ = std::make_unique<HeldWidget>(gtk_check_button_new(), this);
  // The box has no label of its own; the sentence beside it is a separate label and a link, so
  // both parts are joined here for screen readers.
  atk_object_set_name(gtk_widget_get_accessible(box_->get()),
                      (std::string(kConsentLead) + kTermsLinkText).c_str());
  box_->Connect("toggled", G_CALLBACK(OnToggled));
  terms_ = Link(kTermsLinkText, kTermsOfUseAddress, kTermsColour, false, font.c_str(), nullptr);
  GtkWidget* confirmation = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(confirmation), box_->get(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(confirmation), Label(kConsentLead, font, nullptr, false), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(confirmation), terms_->get(), FALSE, FALSE, 0);

  GtkWidget* notice = gtk_text_view_new();
  GtkTextView* notice_view = GTK_TEXT_VIEW(notice);
  gtk_text_view_set_editable(notice_view, FALSE);
  gtk_text_view_set_cursor_visible(notice_view, FALSE);
  // Read, not edited: one Tab stop less between the box and the links.
  gtk_widget_set_can_focus(notice, FALSE);
  gtk_text_view_set_wrap_mode(notice_view, GTK_WRAP_WORD);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(notice_view);
  gtk_text_buffer_set_text(buffer, kAnalyticsNotice, -1);
  // The font is laid over the text as a tag, so it must be applied after the text is set: it
  // covers the characters between the two bounds.
  GtkTextTag* font_tag = gtk_text_buffer_create_tag(buffer, nullptr, "font", font.c_str(), nullptr);
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gtk_text_buffer_apply_tag(buffer, font_tag, &start, &end);
  UseCss(notice, "textview, textview text { background-color: transparent; }");
  atk_object_set_name(gtk_widget_get_accessible(notice), "Usage statistics notice");
  // 7 rows of 40 columns of the page's font, wider when the page is.
  PangoFontDescription* description = pango_font_description_from_string(font.c_str());
  PangoFontMetrics* metrics =
      pango_context_get_metrics(gtk_widget_get_pango_context(notice), description, nullptr);
  // Metrics come in Pango units, 1024 to the pixel. They are multiplied before PANGO_PIXELS
  // rounds: a column of 6400 units gives 256000, or 250 pixels for 40 columns, where rounding
  // first would give 6 * 40 = 240.
  const int column = pango_font_metrics_get_approximate_char_width(metrics);
  const int row = pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics);
  pango_font_metrics_unref(metrics);
  pango_font_description_free(description);
  // A text view asks for the height of all its text at the width it last
  // had; in a scroller of 7 rows the page keeps its size whatever the width.
  GtkWidget* notice_rows = gtk_scrolled_window_new(nullptr, nullptr);
  // No sideways scrolling, since the text wraps at words; text beyond the seven rows scrolls
  // downwards.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(notice_rows), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_width(GTK_SCROLLED_WINDOW(notice_rows),
                                            PANGO_PIXELS(column * kNoticeColumns));
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(notice_rows),
                                             PANGO_PIXELS(row * kNoticeRows));
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(notice_rows),
                                             PANGO_PIXELS(row * kNoticeRows));
  gtk_container_add(GTK_CONTAINER(notice_rows), notice);
  UseCss(notice_rows, "scrolledwindow { background-color: transparent; }");

  GObjectPtr<GdkPixbuf> icon = LoadImage(context_.data->resources, kInfoIconEntry);
  // The image widget holds its own reference on the pixbuf, so icon may go when this method
  // returns. A null font keeps the theme's font.
  notice_ =
      Link(kNoticeLinkText, kDataCollectionNoticeAddress, kNoticeColour, true, nullptr, icon.get());
  gtk_widget_set_halign(notice_->get(), GTK_ALIGN_START);

  root_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(root_), confirmation, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(root_), notice_rows, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(root_), notice_->get(), FALSE, FALSE, 0);
  gtk_widget_show_all(root_);
  return root_;
}

void QXAnalyticsPanel::Activate() {
  Widget();
  consent_.Reset();
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box_->get()), FALSE);
  // Unticking sends the toggled signal, and so locks Next through OnToggled, only if the box was
  // ticked. On a box that is already clear no signal comes, so the lock is set here too.
  frame().LockNext();
  // With Next locked nothing else would have the focus: the keyboard starts
  // at the box that unlocks it.
  gtk_widget_grab_focus(box_->get());
}

bool QXAnalyticsPanel::IsValidated() {
  // Next is locked while the box is clear, so arriving here unconfirmed is not the normal way; the
  // page then asks the frame to exit and refuses to go on.
  if (consent_.confirmed()) return true;
  frame().Exit();
  return false;
}

// Runs for the user's clicks and for changes made by code alike, as in Activate, so the record and
// the Next button follow the box.
void QXAnalyticsPanel::OnToggled(GtkToggleButton* box, gpointer self) {
  auto* page = static_cast<QXAnalyticsPanel*>(self);
  const bool ticked = gtk_toggle_button_get_active(box);
  page->consent_.SetConfirmed(ticked);
  if (ticked) {
    page->frame().UnlockNext();
  } else {
    page->frame().LockNext();
  }
}

gboolean QXAnalyticsPanel::OnActivateLink(GtkLinkButton* link, gpointer self) {
  auto* page = static_cast<QXAnalyticsPanel*>(self);
  // The address comes from the link button itself, so one handler serves both links.
  OpenLink(page->context_.runner, gtk_link_button_get_uri(link));
  // Handled here: GTK's own way of opening it is not wanted.
  return TRUE;
}

}  // namespace tarvenix

/*
 * Shows dialog templates as modal GTK windows and translates between GTK signals and the numeric
 * messages a dialog procedure expects. DialogBox builds a GtkDialog on the stack, and Run sends
 * the initialisation message and then spins a nested main loop until the procedure calls
 * EndDialog. User actions arrive in static signal handlers, which turn them into message codes and
 * pass them through Notify; the procedure answers by calling the control methods, which find their
 * widget by id. Changes made by those methods are kept from coming back by a quiet counter. The
 * system's stack of open dialogs supplies owner windows and tells a termination signal which
 * dialog to cancel first. Initialize has to succeed before the first DialogBox.
 */
#include "settings/GtkDialogs.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <string>

#include "platform/Bitmap.h"
#include "platform/CodePage.h"
#include "platform/Resources.h"

namespace settings {

namespace {

// GTK takes UTF-8, so a raw Windows-1252 byte above 127 would be invalid text to it.
std::string Utf8(std::string_view bytes) { return platform::ToUtf8(bytes, platform::CodePage::Windows1252); }

// Dialog units to pixels the way a dialog manager converts them: the horizontal base unit is the
// font's average width over the 52 letters, rounded; the vertical one is the font's height.
struct DialogUnits {
  // Placeholders until the constructor stores the measured units.
  int baseX = 6;
  int baseY = 13;
  // Adding half the divisor rounds to the nearest pixel: with baseX 6, 50 units give (300 + 2) / 4
  // = 75, and with baseY 13, 14 units give (182 + 4) / 8 = 23, from an exact 22.75.
  int X(int units) const { return (units * baseX + 2) / 4; }
  int Y(int units) const { return (units * baseY + 4) / 8; }
};

// Measures with the given font rather than the widget's current one; the widget supplies the Pango
// context, and with it the screen's resolution.
DialogUnits MeasureUnits(GtkWidget* widget, const PangoFontDescription* font) {
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  pango_layout_set_font_description(layout, font);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  PangoFontMetrics* metrics = pango_context_get_metrics(pango_layout_get_context(layout), font, nullptr);
  // Pango metrics are in fractions of a pixel; rounding up keeps the tallest letters inside the
  // height.
  const int fontHeight =
      PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  g_object_unref(layout);
  DialogUnits units;
  // Dividing by 26 gives twice the average letter width, so adding 1 before halving rounds it: 338
  // pixels give 13, then 14 / 2 = 7 for an average of 6.5. The lower bound of 1 keeps layouts from
  // collapsing to nothing if a font measures as empty.
  units.baseX = std::max(1, (width / 26 + 1) / 2);
  units.baseY = std::max(1, fontHeight);
  return units;
}

// The desktop's sans family at the template's size: the font every widget of the process uses, the
// combo boxes' pop-up lists included.
PangoFontDescription* UseDialogFont(int pointSize) {
  GtkSettings* gtkSettings = gtk_settings_get_default();
  gchar* name = nullptr;
  g_object_get(gtkSettings, "gtk-font-name", &name, nullptr);
  PangoFontDescription* font = pango_font_description_from_string(name != nullptr ? name : "Sans");
  g_free(name);
  // Pango counts sizes in points times PANGO_SCALE; the lower bound keeps a template size of 0
  // from reaching it.
  pango_font_description_set_size(font, std::max(1, pointSize) * PANGO_SCALE);
  gchar* wanted = pango_font_description_to_string(font);
  // This setting belongs to the whole process, so it outlasts the dialog. It is made before the
  // window exists, so that the widgets are drawn in the same font the dialog units are measured
  // from. The returned description belongs to the caller.
  g_object_set(gtkSettings, "gtk-font-name", wanted, nullptr);
  g_free(wanted);
  return font;
}

// The theme's widgets are made for touch-sized layouts; a dialog laid out in dialog units needs them
// at the size of their text.
constexpr const char* kCompactStyle = R"css(
.glenmoor-dialog button { min-height: 0; min-width: 0; padding: 0 6px; }
.glenmoor-dialog combobox button { padding: 0 4px 0 6px; }
.glenmoor-dialog checkbutton, .glenmoor-dialog radiobutton { min-height: 0; padding: 0; }
.glenmoor-dialog check, .glenmoor-dialog radio { min-width: 12px; min-height: 12px; margin: 0 4px 0 0; }
.glenmoor-dialog scale { min-height: 0; padding: 0 6px; }
.glenmoor-dialog scale trough { min-height: 4px; }
.glenmoor-dialog scale slider { min-width: 12px; min-height: 12px; margin: -5px; }
.glenmoor-dialog frame > label { margin: 0 6px; padding: 0 2px; }
)css";

// The provider is registered for the whole screen, but its selectors match just windows carrying
// the class that the GtkDialog constructor adds. The screen holds its own reference, so the local
// one is dropped. Initialize calls this once; a repeat would stack a second copy.
void InstallStyle() {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kCompactStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

// Gives the caller a pixbuf to release, or null if the bitmap does not decode.
GdkPixbuf* BitmapPixbuf(int id) {
  platform::Bitmap bitmap;
  if (!platform::DecodeBitmap(platform::FindResource("BITMAP", id), &bitmap)) return nullptr;
  // g_bytes_new copies the pixels, and the pixbuf keeps a reference to that copy, so the local
  // bitmap may go when the function returns. The rows are packed, three bytes a pixel: 100 pixels
  // take 300 bytes.
  GBytes* bytes = g_bytes_new(bitmap.rgb.data(), bitmap.rgb.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, FALSE, 8, bitmap.width, bitmap.height,
                                                bitmap.width * 3);
  g_bytes_unref(bytes);
  return pixbuf;
}

// Marks that no user action is pending; it lies outside the trackbar codes, which run from 0 to 8.
constexpr uint16_t kNoScroll = 0xFFFF;

// A text longer than its rectangle is drawn a little smaller rather than cut off or run into its
// neighbour (the interface's texts are longer in some languages than the layout was made for).
void FitLabel(GtkLabel* label, int width) {
  // Removes the scaling left by an earlier text, otherwise the new one would be measured already
  // shrunk.
  gtk_label_set_attributes(label, nullptr);
  PangoLayout* layout = gtk_label_get_layout(label);
  int natural = 0;
  pango_layout_get_pixel_size(layout, &natural, nullptr);
  if (natural <= width || natural == 0) return;
  PangoAttrList* attributes = pango_attr_list_new();
  // A text 150 pixels wide in a space of 120 is drawn at 0.8 of its size. The list takes over the
  // attribute, while the label takes its own reference to the list.
  pango_attr_list_insert(attributes, pango_attr_scale_new(double(width) / natural));
  gtk_label_set_attributes(label, attributes);
  pango_attr_list_unref(attributes);
}

}  // namespace

// One open dialog. Signal handlers keep raw pointers to it and to its items, so it must stay at
// one address from construction to destruction; that is why copying is deleted.
class GtkDialog final : public DialogControls {
 public:
  GtkDialog(const DialogTemplate& dialog, DialogProc proc, GtkWindow* owner);
  ~GtkDialog() override;
  GtkDialog(const GtkDialog&) = delete;
  GtkDialog& operator=(const GtkDialog&) = delete;

  int Run();
  GtkWindow* window() const { return GTK_WINDOW(window_); }
  std::vector<ControlPlace> Places() const;
  int ClientWidth() const { return units_.X(template_.width); }
  int ClientHeight() const { return units_.Y(template_.height); }
  void Notify(uint32_t message, uintptr_t wParam, intptr_t lParam);

  void SetCaption(std::string_view text) override;
  void SetText(int id, std::string_view text) override;
  void Check(int id, bool checked) override;
  bool IsChecked(int id) const override;
  void Enable(int id, bool enabled) override;
  void Show(int id, bool shown) override;
  void ComboReset(int id) override;
  int ComboAdd(int id, std::string_view text) override;
  void ComboSetItemData(int id, int index, intptr_t data) override;
  intptr_t ComboItemData(int id, int index) const override;
  void ComboSetSelection(int id, int index) override;
  int ComboSelection(int id) const override;
  void TrackbarSetRange(int id, int minimum, int maximum, bool redraw) override;
  void TrackbarSetPosition(int id, int position, bool redraw) override;
  void TrackbarSetPageSize(int id, int pageSize) override;
  int TrackbarPosition(int id) const override;
  void EndDialog(int result) override;

 private:
  // The user data of a control's signals. Items are allocated one by one and held by unique_ptr,
  // so their addresses stay valid while items_ grows.
  struct Item {
    GtkDialog* dialog = nullptr;
    const ControlTemplate* control = nullptr;
    GtkWidget* widget = nullptr;  // the control itself
    GtkWidget* outer = nullptr;   // what sits in the layout (a picture's frame; else the control)
    int width = 0;                // of the rectangle, in pixels
    std::vector<intptr_t> data;   // a combo box's numbers, one per entry
    uint16_t scroll = kNoScroll;  // the trackbar action under way
    // The position before the user's next move; comparing against it tells forward from backward.
    int lastPosition = 0;
    // Set from the first jump of the thumb until the mouse button is released.
    bool dragged = false;
  };

  // Changes the procedure makes are not the user's: no notification comes back for them.
  class Quiet {
   public:
    // GTK emits its change signals from inside the setter, so a scope around the call is enough to
    // silence them. A counter instead of a flag lets scopes nest: leaving an inner one does not
    // end the outer one.
    explicit Quiet(const GtkDialog* d) : d_(const_cast<GtkDialog*>(d)) { ++d_->quiet_; }
    ~Quiet() { --d_->quiet_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    GtkDialog* d_;
  };

  void Build(GtkWidget* fixed, const ControlTemplate& control, GtkWidget** radioGroup);
  Item* Find(int id) const;
  int Position(const Item& item) const;
  void UserScrolled(Item& item);

  static void OnClicked(GtkButton*, gpointer item);
  static void OnToggled(GtkToggleButton* button, gpointer item);
  static void OnComboChanged(GtkComboBox*, gpointer item);
  static gboolean OnChangeValue(GtkRange*, GtkScrollType type, gdouble, gpointer item);
  static void OnValueChanged(GtkRange*, gpointer item);
  static gboolean OnSliderReleased(GtkWidget*, GdkEvent*, gpointer item);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer dialog);
  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer dialog);

  // Held by reference, and each Item points into its controls, so the template must outlive the
  // dialog; the static ones do.
  const DialogTemplate& template_;
  DialogProc proc_;
  GtkWidget* window_ = nullptr;
  DialogUnits units_;
  std::vector<std::unique_ptr<Item>> items_;
  // Null until Run has initialised and shown the dialog; EndDialog and the destructor allow for
  // that.
  GMainLoop* loop_ = nullptr;
  int quiet_ = 0;
  // Once set, Notify passes nothing more to the procedure.
  bool ended_ = false;
  int result_ = 0;
};

// The order matters: the font is set, the window is made to measure it with, and just then can the
// template's units be turned into pixels for the layout and its controls.
GtkDialog::GtkDialog(const DialogTemplate& dialog, DialogProc proc, GtkWindow* owner)
    : template_(dialog), proc_(proc) {
  PangoFontDescription* font = UseDialogFont(dialog.pointSize);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Without this class the compact style does not apply, and the theme's larger minimum sizes
  // could outgrow the template's rectangles.
  gtk_style_context_add_class(gtk_widget_get_style_context(window_), "glenmoor-dialog");
  units_ = MeasureUnits(window_, font);
  pango_font_description_free(font);

  GtkWindow* w = GTK_WINDOW(window_);
  gtk_window_set_title(w, Utf8(dialog.caption).c_str());
  gtk_window_set_resizable(w, FALSE);
  gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_modal(w, TRUE);
  gtk_window_set_deletable(w, (dialog.style & ds::SysMenu) != 0);
  if (owner != nullptr) gtk_window_set_transient_for(w, owner);
  if ((dialog.style & ds::Centered) != 0) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);

  GtkWidget* fixed = gtk_fixed_new();
  // The window cannot be resized, so this request is what gives it the template's size.
  gtk_widget_set_size_request(fixed, units_.X(dialog.width), units_.Y(dialog.height));
  gtk_container_add(GTK_CONTAINER(window_), fixed);
  gtk_widget_show(fixed);

  GtkWidget* radioGroup = nullptr;
  GList* focusChain = nullptr;
  for (const ControlTemplate& control : dialog.controls) {
    Build(fixed, control, &radioGroup);
    // The test asks the control itself, but the chain takes the outer widget, since a focus chain
    // lists the container's direct children.
    if (gtk_widget_get_can_focus(items_.back()->widget)) focusChain = g_list_append(focusChain, items_.back()->outer);
  }
  // Tab moves through the controls in template order, not in the order of their places.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(fixed), focusChain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(focusChain);
}

// GTK owns top-level windows, so dropping the pointer would not free this one. The items are
// destroyed after this body, so the pointers held by the signal handlers stay valid while the
// widgets are torn down.
GtkDialog::~GtkDialog() {
  if (loop_ != nullptr) g_main_loop_unref(loop_);
  gtk_widget_destroy(window_);
}

// Makes the widget for one template entry, connects its signals to a new Item and places it in the
// layout. The radio group pointer lives in the constructor's loop, so that a radio button can join
// the one built just before it.
void GtkDialog::Build(GtkWidget* fixed, const ControlTemplate& control, GtkWidget** radioGroup) {
  auto item = std::make_unique<Item>();
  item->dialog = this;
  item->control = &control;
  const std::string text = Utf8(control.text);
  int width = units_.X(control.rect.width);
  int height = units_.Y(control.rect.height);
  int offsetX = 0, offsetY = 0;
  GtkWidget* w = nullptr;
  // Radio buttons in a row form one group, as far as the next control that starts a group.
  if (control.kind != ControlKind::RadioButton || (control.style & cs::Group) != 0) *radioGroup = nullptr;
  switch (control.kind) {
    case ControlKind::GroupBox:
      // A null label leaves the frame's top line unbroken, as in the About box, whose group box
      // has no text.
      w = gtk_frame_new(text.empty() ? nullptr : text.c_str());
      gtk_frame_set_label_align(GTK_FRAME(w), 0.0f, 0.5f);
      gtk_widget_set_can_focus(w, FALSE);
      break;
    case ControlKind::ComboBox:
      w = gtk_combo_box_text_new();
      // The template's height is the open list's; the closed box is as tall as its text needs.
      height = -1;
      g_signal_connect(w, "changed", G_CALLBACK(OnComboChanged), item.get());
      break;
    case ControlKind::CheckBox:
      w = gtk_check_button_new_with_label(text.c_str());
      g_signal_connect(w, "toggled", G_CALLBACK(OnToggled), item.get());
      break;
    case ControlKind::RadioButton:
      w = *radioGroup != nullptr ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(*radioGroup), text.c_str())
                                 : gtk_radio_button_new_with_label(nullptr, text.c_str());
      *radioGroup = w;
      g_signal_connect(w, "toggled", G_CALLBACK(OnToggled), item.get());
      break;
    case ControlKind::Static:
      w = gtk_label_new(text.c_str());
      gtk_label_set_xalign(GTK_LABEL(w), (control.style & cs::Centered) != 0 ? 0.5f : 0.0f);
      gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
      // The placeholder is fitted here; SetText fits again when the real text arrives.
      FitLabel(GTK_LABEL(w), width);
      break;
    case ControlKind::Picture: {
      GtkWidget* frame = gtk_frame_new(nullptr);
      gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
      GdkPixbuf* pixbuf = BitmapPixbuf(control.bitmap);
      if (pixbuf != nullptr) {
        // At its own size where it fits (a bitmap was drawn for its pixels), else shrunk to fit; centred
        // in the rectangle, with the sunken edge around the picture itself.
        const int edge = 2;
        // The smallest ratio wins, and 1.0 forbids enlarging. For a rectangle of 192 by 146
        // pixels, the edges leave 188 by 142; a bitmap of 376 by 200 then gets min(1, 0.5, 0.71) =
        // 0.5 and becomes 188 by 100. Its frame is 192 by 104, moved down by 21 pixels to centre
        // it.
        const double fit = std::min({1.0, double(width - 2 * edge) / gdk_pixbuf_get_width(pixbuf),
                                     double(height - 2 * edge) / gdk_pixbuf_get_height(pixbuf)});
        const int w1 = std::max(1, int(std::lround(gdk_pixbuf_get_width(pixbuf) * fit)));
        const int h1 = std::max(1, int(std::lround(gdk_pixbuf_get_height(pixbuf) * fit)));
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, w1, h1, GDK_INTERP_BILINEAR);
        w = gtk_image_new_from_pixbuf(scaled);
        // The image holds its own reference to the scaled copy, so both pixbufs can be released
        // here.
        g_object_unref(scaled);
        g_object_unref(pixbuf);
        offsetX = (width - w1 - 2 * edge) / 2;
        offsetY = (height - h1 - 2 * edge) / 2;
        width = w1 + 2 * edge;
        height = h1 + 2 * edge;
      } else {
        // A bitmap that does not decode leaves an empty frame over the full rectangle, so the
        // layout keeps its shape.
        w = gtk_image_new();
      }
      gtk_container_add(GTK_CONTAINER(frame), w);
      gtk_widget_show(w);
      // Placing, showing and enabling work on the outer widget, so the frame and its picture act
      // as one.
      item->outer = frame;
      break;
    }
    case ControlKind::Trackbar:
      // Range and page size are starting values; the procedure sets its own through
      // TrackbarSetRange and TrackbarSetPageSize.
      w = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
      gtk_scale_set_draw_value(GTK_SCALE(w), FALSE);
      // Makes a drag land on whole numbers, as trackbar positions are integers.
      gtk_range_set_round_digits(GTK_RANGE(w), 0);
      gtk_range_set_increments(GTK_RANGE(w), 1, 20);
      // The three signals work in turn: change-value records the kind of move, value-changed
      // reports it once the value is new, and the button release closes a drag.
      g_signal_connect(w, "change-value", G_CALLBACK(OnChangeValue), item.get());
      g_signal_connect(w, "value-changed", G_CALLBACK(OnValueChanged), item.get());
      g_signal_connect(w, "button-release-event", G_CALLBACK(OnSliderReleased), item.get());
      break;
    case ControlKind::PushButton:
      w = gtk_button_new_with_label(text.c_str());
      g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), item.get());
      if ((control.style & cs::Default) != 0) {
        // GTK refuses a default widget that has not been marked as able to be one, so this comes
        // first.
        gtk_widget_set_can_default(w, TRUE);
        gtk_window_set_default(GTK_WINDOW(window_), w);
      }
      break;
  }
  if (item->outer == nullptr) item->outer = w;
  item->widget = w;
  item->width = width;
  // A size request is a minimum: a widget whose content needs more room is given more, and a
  // height of -1 asks for the natural one.
  gtk_widget_set_size_request(item->outer, width, height);
  gtk_fixed_put(GTK_FIXED(fixed), item->outer, units_.X(control.rect.x) + offsetX,
                units_.Y(control.rect.y) + offsetY);
  gtk_widget_show(item->outer);
  // Moving the pointer leaves the Item at its address, so the signals connected above still reach
  // it.
  items_.push_back(std::move(item));
}

// Returns null for an unknown id, which callers treat as nothing to do. Several controls can share
// kNoId, so it is refused rather than matched to the first of them.
GtkDialog::Item* GtkDialog::Find(int id) const {
  if (id == kNoId) return nullptr;
  for (const auto& item : items_) {
    if (item->control->id == id) return item.get();
  }
  return nullptr;
}

// Reports the rectangles GTK has actually allocated, in template order, so they mean something
// just after the window has been laid out.
std::vector<ControlPlace> GtkDialog::Places() const {
  std::vector<ControlPlace> places;
  for (const auto& item : items_) {
    ControlPlace p;
    p.id = item->control->id;
    p.kind = item->control->kind;
    p.visible = gtk_widget_get_visible(item->outer);
    GtkAllocation a;
    gtk_widget_get_allocation(item->outer, &a);
    p.x = a.x;
    p.y = a.y;
    p.width = a.width;
    p.height = a.height;
    places.push_back(p);
  }
  return places;
}

// Any other implementation of DialogControls yields an empty list here, and a size of 0 by 0 from
// ClientSizeOf.
std::vector<ControlPlace> PlacesOf(const DialogControls& dialog) {
  const auto* d = dynamic_cast<const GtkDialog*>(&dialog);
  return d != nullptr ? d->Places() : std::vector<ControlPlace>{};
}

void ClientSizeOf(const DialogControls& dialog, int* width, int* height) {
  const auto* d = dynamic_cast<const GtkDialog*>(&dialog);
  *width = d != nullptr ? d->ClientWidth() : 0;
  *height = d != nullptr ? d->ClientHeight() : 0;
}

// Blocks until the dialog has ended and returns its result; the window stays in existence, hidden,
// until the destructor.
int GtkDialog::Run() {
  // Called directly and before the window shows, so the user does not see the placeholder texts.
  // If the procedure ends the dialog here, the window never appears.
  const intptr_t focusGiven = proc_(*this, wm::InitDialog, 0, 0);
  if (ended_) return result_;
  // A modal frame: a title, a close box only with a system menu, no minimise or maximise boxes.
  gtk_widget_realize(window_);
  // Decorations and functions are set on the GDK window, which exists once the widget is realized;
  // setting them before the window is shown lets it appear with the right frame.
  const bool sysMenu = (template_.style & ds::SysMenu) != 0;
  GdkWindow* gdk = gtk_widget_get_window(window_);
  gdk_window_set_decorations(gdk, GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE | (sysMenu ? GDK_DECOR_MENU : 0)));
  gdk_window_set_functions(gdk, GdkWMFunction(GDK_FUNC_MOVE | (sysMenu ? GDK_FUNC_CLOSE : 0)));
  gtk_widget_show(window_);
  // A procedure that answers its initialisation with 0 has decided the focus itself: nothing gets it.
  if (focusGiven == 0) gtk_window_set_focus(GTK_WINDOW(window_), nullptr);
  loop_ = g_main_loop_new(nullptr, FALSE);
  // Checked again because quitting a loop that is not yet running has no effect: a dialog ended
  // while it was being shown would otherwise wait here for good.
  if (!ended_) g_main_loop_run(loop_);
  gtk_widget_hide(window_);
  return result_;
}

// The gate for all messages after initialisation. It drops those caused by the procedure's own
// changes and those arriving after EndDialog: if the first of two messages ends the dialog, the
// second goes nowhere. The procedure's answer is not used.
void GtkDialog::Notify(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (quiet_ > 0 || ended_) return;
  proc_(*this, message, wParam, lParam);
}

void GtkDialog::SetCaption(std::string_view text) { gtk_window_set_title(GTK_WINDOW(window_), Utf8(text).c_str()); }

void GtkDialog::SetText(int id, std::string_view text) {
  Item* item = Find(id);
  if (item == nullptr) return;
  const std::string utf8 = Utf8(text);
  switch (item->control->kind) {
    case ControlKind::GroupBox:
      gtk_frame_set_label(GTK_FRAME(item->widget), utf8.empty() ? nullptr : utf8.c_str());
      break;
    case ControlKind::Static:
      gtk_label_set_text(GTK_LABEL(item->widget), utf8.c_str());
      // The new text may be longer or shorter than the old one, so the scale is worked out afresh
      // against the rectangle's width.
      FitLabel(GTK_LABEL(item->widget), item->width);
      break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::PushButton:
      gtk_button_set_label(GTK_BUTTON(item->widget), utf8.c_str());
      break;
    // Lists, trackbars and pictures have no caption to set, so the text is ignored.
    default:
      break;
  }
}

// Covers check boxes and radio buttons, which are both toggle buttons in GTK. Turning a radio
// button on turns off the others in its group, and the quiet scope silences their signals as well.
void GtkDialog::Check(int id, bool checked) {
  Item* item = Find(id);
  if (item == nullptr || !GTK_IS_TOGGLE_BUTTON(item->widget)) return;
  Quiet quiet(this);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(item->widget), checked);
}

bool GtkDialog::IsChecked(int id) const {
  const Item* item = Find(id);
  return item != nullptr && GTK_IS_TOGGLE_BUTTON(item->widget) &&
         gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(item->widget));
}

void GtkDialog::Enable(int id, bool enabled) {
  if (Item* item = Find(id)) gtk_widget_set_sensitive(item->outer, enabled);
}

void GtkDialog::Show(int id, bool shown) {
  if (Item* item = Find(id)) gtk_widget_set_visible(item->outer, shown);
}

void GtkDialog::ComboReset(int id) {
  Item* item = Find(id);
  if (item == nullptr || item->control->kind != ControlKind::ComboBox) return;
  // Removing the selected entry makes GTK report a changed selection, which the user did not make.
  Quiet quiet(this);
  gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(item->widget));
  // Entries and numbers are cleared together, so that an index means the same in both.
  item->data.clear();
}

int GtkDialog::ComboAdd(int id, std::string_view text) {
  Item* item = Find(id);
  if (item == nullptr || item->control->kind != ControlKind::ComboBox) return -1;
  Quiet quiet(this);
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(item->widget), Utf8(text).c_str());
  // Adds a number for the new entry to keep both lists the same length; it reads 0 until
  // ComboSetItemData replaces it. The third entry makes the size 3 and returns index 2.
  item->data.push_back(0);
  return int(item->data.size()) - 1;
}

void GtkDialog::ComboSetItemData(int id, int index, intptr_t data) {
  Item* item = Find(id);
  if (item != nullptr && index >= 0 && index < int(item->data.size())) item->data[size_t(index)] = data;
}

intptr_t GtkDialog::ComboItemData(int id, int index) const {
  const Item* item = Find(id);
  // Controls of other kinds have no numbers, so the range test turns them away too. Passing on a
  // selection of -1 is allowed and gives -1, which looks the same as a stored -1.
  if (item == nullptr || index < 0 || index >= int(item->data.size())) return -1;
  return item->data[size_t(index)];
}

void GtkDialog::ComboSetSelection(int id, int index) {
  Item* item = Find(id);
  if (item == nullptr || item->control->kind != ControlKind::ComboBox) return;
  Quiet quiet(this);
  // An index outside the list clears the selection instead of keeping the old one.
  gtk_combo_box_set_active(GTK_COMBO_BOX(item->widget), index >= 0 && index < int(item->data.size()) ? index : -1);
}

int GtkDialog::ComboSelection(int id) const {
  const Item* item = Find(id);
  if (item == nullptr || item->control->kind != ControlKind::ComboBox) return -1;
  return gtk_combo_box_get_active(GTK_COMBO_BOX(item->widget));
}

void GtkDialog::TrackbarSetRange(int id, int minimum, int maximum, bool) {
  Item* item = Find(id);
  if (item == nullptr || item->control->kind != ControlKind::Trackbar) return;
  Quiet quiet(this);
  // Keeps the range at least one step wide: 5 to 5 becomes 5 to 6.
  gtk_range_set_range(GTK_RANGE(item->widget), minimum, std::max(minimum + 1, maximum));
  // GTK may have pulled the value into the new range, so the position is read back; a stale one
  // would give the next move the wrong direction.
  item->lastPosition = Position(*item);
}

void GtkDialog::TrackbarSetPosition(int id, int position, bool) {
  Item* item = Find(id);
  if (item == nullptr || item->control->kind != ControlKind::Trackbar) return;
  Quiet quiet(this);
  // GTK clamps the value to the current range, so the range must be set first: 150 under the
  // initial 0 to 100 would end as 100.
  gtk_range_set_value(GTK_RANGE(item->widget), position);
  item->lastPosition = Position(*item);
}

void GtkDialog::TrackbarSetPageSize(int id, int pageSize) {
  Item* item = Find(id);
  if (item == nullptr || item->control->kind != ControlKind::Trackbar) return;
  // Needs no quiet scope, because the increments do not change the value. Single steps stay at 1.
  gtk_range_set_increments(GTK_RANGE(item->widget), 1, std::max(1, pageSize));
}

int GtkDialog::TrackbarPosition(int id) const {
  const Item* item = Find(id);
  return item != nullptr && item->control->kind == ControlKind::Trackbar ? Position(*item) : 0;
}

int GtkDialog::Position(const Item& item) const {
  return int(std::lround(gtk_range_get_value(GTK_RANGE(item.widget))));
}

// Does not leave the dialog at once: it stores the result and asks the loop to stop, which happens
// after the calling handler has returned. Called during initialisation, it finds no loop, and Run
// returns when it sees ended_.
void GtkDialog::EndDialog(int result) {
  ended_ = true;
  result_ = result;
  if (loop_ != nullptr) g_main_loop_quit(loop_);
}

void GtkDialog::OnClicked(GtkButton*, gpointer p) {
  Item* item = static_cast<Item*>(p);
  item->dialog->Notify(wm::Command, MakeWParam(uint16_t(item->control->id), BnClicked), 0);
}

void GtkDialog::OnToggled(GtkToggleButton* button, gpointer p) {
  Item* item = static_cast<Item*>(p);
  // A radio button that a click on another one turns off is not the one clicked.
  if (item->control->kind == ControlKind::RadioButton && !gtk_toggle_button_get_active(button)) return;
  // GTK emits the signal after the change, so IsChecked already answers with the new state inside
  // the procedure.
  item->dialog->Notify(wm::Command, MakeWParam(uint16_t(item->control->id), BnClicked), 0);
}

void GtkDialog::OnComboChanged(GtkComboBox*, gpointer p) {
  Item* item = static_cast<Item*>(p);
  const uint16_t id = uint16_t(item->control->id);
  // The new entry is already active, so ComboSelection gives the user's choice in both messages.
  item->dialog->Notify(wm::Command, MakeWParam(id, CbnSelChange), 0);
  item->dialog->Notify(wm::Command, MakeWParam(id, CbnSelEndOk), 0);
}

// Remembers what kind of move the user makes; the notification goes out once the value has moved.
gboolean GtkDialog::OnChangeValue(GtkRange*, GtkScrollType type, gdouble, gpointer p) {
  Item* item = static_cast<Item*>(p);
  // Returning FALSE lets GTK go on and move the value; TRUE would hold the slider where it is.
  if (item->dialog->quiet_ > 0) return FALSE;
  switch (type) {
    case GTK_SCROLL_JUMP:
      item->scroll = tb::ThumbTrack;
      item->dragged = true;
      break;
    case GTK_SCROLL_START:
      item->scroll = tb::Top;
      break;
    case GTK_SCROLL_END:
      item->scroll = tb::Bottom;
      break;
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_UP:
    case GTK_SCROLL_PAGE_DOWN:
    case GTK_SCROLL_PAGE_LEFT:
    case GTK_SCROLL_PAGE_RIGHT:
      item->scroll = tb::PageUp;  // the direction is known once the value has moved
      break;
    default:
      // Single steps by key start out as backward; UserScrolled turns them round if the value has
      // grown.
      item->scroll = tb::LineUp;
      break;
  }
  return FALSE;
}

void GtkDialog::OnValueChanged(GtkRange*, gpointer p) {
  Item* item = static_cast<Item*>(p);
  // A change with no recorded user action, such as a position set by the procedure, is not
  // reported.
  if (item->dialog->quiet_ > 0 || item->scroll == kNoScroll) return;
  item->dialog->UserScrolled(*item);
}

// Sends the message for one completed change of value. A page key that moves the position from 40
// to 60 is recorded as PageUp, becomes PageDown because 60 is greater, and is followed by
// EndTrack. A drag to 57 sends ThumbTrack with 57 in the high word and no EndTrack, which waits
// for the release.
void GtkDialog::UserScrolled(Item& item) {
  const int position = Position(item);
  const bool forward = position > item.lastPosition;
  item.lastPosition = position;
  uint16_t code = item.scroll;
  // Cleared so that the recorded action accounts for one change and a later change by other means
  // is not credited to it.
  item.scroll = kNoScroll;
  if (code == tb::LineUp && forward) code = tb::LineDown;
  if (code == tb::PageUp && forward) code = tb::PageDown;
  // The code and the position fill both halves of wParam, so the control's id travels in lParam.
  const intptr_t sender = intptr_t(item.control->id);
  // A drag carries the thumb's position with it.
  Notify(wm::HScroll, MakeWParam(code, code == tb::ThumbTrack ? uint16_t(position) : 0), sender);
  // A key or a click on the channel is a whole move: it ends at once, as a released drag does.
  if (code != tb::ThumbTrack) Notify(wm::HScroll, MakeWParam(tb::EndTrack, 0), sender);
}

// Ends a drag with the final position and then EndTrack. Releases without a drag are passed over,
// since key and channel moves have already sent their EndTrack.
gboolean GtkDialog::OnSliderReleased(GtkWidget*, GdkEvent*, gpointer p) {
  Item* item = static_cast<Item*>(p);
  if (!item->dragged) return FALSE;
  item->dragged = false;
  const intptr_t sender = intptr_t(item->control->id);
  item->dialog->Notify(wm::HScroll, MakeWParam(tb::ThumbPosition, uint16_t(item->dialog->Position(*item))), sender);
  item->dialog->Notify(wm::HScroll, MakeWParam(tb::EndTrack, 0), sender);
  // This handler runs before GTK's own, which still has to see the release to let go of the thumb.
  return FALSE;
}

gboolean GtkDialog::OnDelete(GtkWidget*, GdkEvent*, gpointer p) {
  // Were GTK to destroy the window itself, window_ would dangle while Run and the destructor still
  // use it.
  static_cast<GtkDialog*>(p)->Notify(wm::Command, MakeWParam(IdCancel, BnClicked), 0);
  return TRUE;  // the procedure decides whether the window goes
}

// Runs before the window's own key handling: TRUE consumes the key, FALSE passes it on so that GTK
// can press the focused or default button or handle the key as usual.
gboolean GtkDialog::OnKey(GtkWidget* window, GdkEventKey* event, gpointer p) {
  auto* self = static_cast<GtkDialog*>(p);
  if (event->keyval == GDK_KEY_Escape) {
    self->Notify(wm::Command, MakeWParam(IdCancel, BnClicked), 0);
    return TRUE;
  }
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return FALSE;
  // Enter presses the push button that has the focus, else the default button, else it is OK.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  // Check boxes and radio buttons count as buttons in GTK, so they are ruled out here: Enter on
  // one of them accepts the dialog instead of toggling it.
  if (focus != nullptr && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
  for (const auto& item : self->items_) {
    // The About box marks its OK as default and leaves Enter to GTK; the configuration dialog
    // marks none, so it reaches the IdOk message below.
    if ((item->control->style & cs::Default) != 0) return FALSE;
  }
  self->Notify(wm::Command, MakeWParam(IdOk, BnClicked), 0);
  return TRUE;
}

// GLib calls this from the main loop, not from the signal context, so it may run dialog
// procedures. It cancels the topmost dialog as Esc would, and stays installed because DialogBox
// removes the source itself.
int GtkDialogSystem::OnSignal(void* p) {
  auto* self = static_cast<GtkDialogSystem*>(p);
  self->terminating_ = true;
  if (!self->open_.empty()) self->open_.back()->Notify(wm::Command, MakeWParam(IdCancel, BnClicked), 0);
  return G_SOURCE_CONTINUE;
}

// Carries a termination one level down. With the About box open over the configuration dialog, the
// signal cancels the first; this then runs in the loop of the second and cancels that. It runs
// once per request and does nothing if no dialog is left.
int GtkDialogSystem::OnOwnerCancel(void* p) {
  auto* self = static_cast<GtkDialogSystem*>(p);
  if (!self->open_.empty()) self->open_.back()->Notify(wm::Command, MakeWParam(IdCancel, BnClicked), 0);
  return G_SOURCE_REMOVE;
}

// Can be called again at no cost after it has succeeded. Without a usable display it returns false
// instead of ending the process, and the style waits for GTK because it needs the default screen.
bool GtkDialogSystem::Initialize() {
  if (initialized_) return true;
  if (!gtk_init_check(nullptr, nullptr)) return false;
  InstallStyle();
  initialized_ = true;
  return true;
}

int GtkDialogSystem::DialogBox(const DialogTemplate& dialog, DialogControls* owner, DialogProc proc) {
  // -1 cannot be mistaken for a button, as IdOk is 1 and IdCancel is 2.
  if (!initialized_) return -1;
  GtkWindow* ownerWindow = nullptr;
  // The owner is compared by address with the dialogs now open, so null or an unknown owner gives
  // a window without a parent.
  for (GtkDialog* d : open_) {
    if (d == owner) ownerWindow = d->window();
  }
  GtkDialog shown(dialog, proc, ownerWindow);
  // The stack holds pointers to local objects, which is sound because each DialogBox call removes
  // its own entry before its dialog is destroyed.
  open_.push_back(&shown);
  guint signals[2] = {0, 0};
  // The outermost dialog alone installs the signal sources; the loops of nested dialogs run on the
  // same main context and serve them too.
  if (open_.size() == 1) {
    signals[0] = g_unix_signal_add(SIGTERM, OnSignal, this);
    signals[1] = g_unix_signal_add(SIGINT, OnSignal, this);
  }
  const int result = shown.Run();
  for (const guint s : signals) {
    // Nested calls still have zeros here, so the sources last until the outermost dialog closes.
    if (s != 0) g_source_remove(s);
  }
  // Must come before the idle request below, so that the top of the stack is then the owner and
  // not the dialog just closed.
  open_.pop_back();
  // A signal ends the dialogs under this one too, once their procedures are back in their loops.
  if (terminating_ && !open_.empty()) g_idle_add(OnOwnerCancel, this);
  return result;
}

}  // namespace settings

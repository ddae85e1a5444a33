#include "gtk_tray.hpp"

#include <optional>

#include "gtk_icons.hpp"

// GtkStatusIcon is deprecated, but it is GTK 3's XEmbed tray icon, which trays without the
// StatusNotifierItem protocol still need.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace pemo::platform::gtk {

namespace {

// The click a pointer button event on the XEmbed icon is; none for buttons we do not report.
std::optional<TrayClick> click_of(const GdkEventButton& event) {
  if (event.type == GDK_2BUTTON_PRESS && event.button == GDK_BUTTON_PRIMARY) return TrayClick::double_click;
  const bool press = event.type == GDK_BUTTON_PRESS;
  const bool release = event.type == GDK_BUTTON_RELEASE;
  if (event.button == GDK_BUTTON_PRIMARY && (press || release))
    return press ? TrayClick::left_down : TrayClick::left_up;
  if (event.button == GDK_BUTTON_SECONDARY && (press || release))
    return press ? TrayClick::right_down : TrayClick::right_up;
  return std::nullopt;
}

}  // namespace

Tray::Tray(std::string id, MenuRegistry& menus, std::function<void(TrayClick)> on_click)
    : menus_(menus), on_click_(std::move(on_click)) {
  xembed_ = adopt(gtk_status_icon_new());
  gtk_status_icon_set_name(xembed_.get(), id.c_str());
  g_signal_connect(xembed_.get(), "button-press-event", G_CALLBACK(&Tray::on_button), this);
  g_signal_connect(xembed_.get(), "button-release-event", G_CALLBACK(&Tray::on_button), this);
  gtk_status_icon_set_visible(xembed_.get(), FALSE);
  item_ = std::make_unique<StatusNotifierItem>(
      std::move(id), StatusNotifierItem::Callbacks{
                         .click = [this](TrayClick click) { on_click_(click); },
                         .context_menu = [this](int x, int y) { pop_up_menu_at(x, y); },
                         // Where a panel has the item, the XEmbed icon would show a second icon.
                         .registered = [this](bool registered) { show_xembed(!registered); },
                     });
}

Tray::~Tray() {
  item_.reset();
  g_signal_handlers_disconnect_by_data(xembed_.get(), this);
  gtk_status_icon_set_visible(xembed_.get(), FALSE);
  if (menu_) gtk_widget_destroy(menu_.get());
}

bool Tray::host_connected() const { return item_->registered() || gtk_status_icon_is_embedded(xembed_.get()) != FALSE; }

bool Tray::xembed_offered() const { return gtk_status_icon_get_visible(xembed_.get()) != FALSE; }

void Tray::show_xembed(bool shown) {
  // Not before the first `set`: until then there is nothing to show.
  if (menu_) gtk_status_icon_set_visible(xembed_.get(), shown ? TRUE : FALSE);
}

void Tray::pop_up_menu() {
  if (menu_) open_menu(GTK_MENU(menu_.get()));
}

void Tray::pop_up_menu_at(int x, int y) {
  if (menu_) open_menu(GTK_MENU(menu_.get()), GdkPoint{x, y});
}

// The XEmbed tray's defaults: the menu opens on the release of the left and of the right button,
// after the click is reported.
gboolean Tray::on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  auto& tray = *static_cast<Tray*>(self);
  const auto click = click_of(*event);
  if (!click) return FALSE;
  tray.on_click_(*click);
  if (click == TrayClick::left_up || click == TrayClick::right_up) tray.pop_up_menu();
  return TRUE;
}

Status Tray::set(const TrayIcon& icon) {
  if (menu_) gtk_widget_destroy(menu_.get());
  menu_.reset(menus_.build(icon.menu));
  g_object_ref_sink(menu_.get());
  const GObjectPtr<GdkPixbuf> picture = pixbuf_from_png(icon.png);
  if (picture) gtk_status_icon_set_from_pixbuf(xembed_.get(), picture.get());
  gtk_status_icon_set_tooltip_text(xembed_.get(), icon.tooltip.c_str());
  gtk_status_icon_set_title(xembed_.get(), icon.tooltip.c_str());
  item_->set(argb_pixmap(picture.get()), icon.tooltip, menu_.get());
  show_xembed(!item_->registered());
  return {};
}

}  // namespace pemo::platform::gtk

G_GNUC_END_IGNORE_DEPRECATIONS

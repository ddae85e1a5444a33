#include "gtk_menu.hpp"

#include <gdk/gdkx.h>

#include "gobject_ptr.hpp"

namespace pemo::platform::gtk {
namespace {
constexpr const char* kIdKey = "pemo-menu-id";
// A refused grab is tried again this often, for half a second.
constexpr guint kOpenRetryMs = 25;
constexpr int kOpenTries = 20;

// The event the menu is opened for: the one being handled, else a press of the pointer now. A
// release within a moment of that time keeps the menu open, as after the press that opens a menu:
// the button that asked for it may still be held (a long press) and be let go as it appears.
GdkEvent* trigger_event(GtkMenu* menu, GdkDevice* pointer) {
  if (GdkEvent* current = gtk_get_current_event()) return current;
  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(menu));
  gtk_widget_realize(top);
  // The X server's clock, read through a property change on the menu's own window.
  GdkWindow* window = gtk_widget_get_window(top);
  press->button.time =
      window != nullptr && GDK_IS_X11_WINDOW(window) ? gdk_x11_get_server_time(window) : GDK_CURRENT_TIME;
  gdk_event_set_device(press, pointer);
  return press;
}

// True when the menu is shown: GTK drops it when its grab is refused.
bool try_open(GtkMenu* menu, std::optional<GdkPoint> at) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(menu));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  GdkScreen* screen = nullptr;
  GdkPoint point{};
  gdk_device_get_position(pointer, &screen, &point.x, &point.y);
  if (at) point = *at;
  const GdkRectangle rect{point.x, point.y, 1, 1};
  GdkEvent* trigger = trigger_event(menu, pointer);
  gtk_menu_popup_at_rect(menu, gdk_screen_get_root_window(screen), &rect, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
  return gtk_widget_get_mapped(GTK_WIDGET(menu)) != FALSE;
}

// A menu waiting for its grab; it stops waiting when the menu is destroyed meanwhile.
struct PendingOpen {
  GObjectPtr<GtkMenu> menu;
  std::optional<GdkPoint> at;
  std::function<void()> not_shown;
  int tries_left = kOpenTries;
  gulong on_destroy = 0;
  bool destroyed = false;

  ~PendingOpen() {
    if (!destroyed) g_signal_handler_disconnect(menu.get(), on_destroy);
  }
};

gboolean open_again(gpointer data) {
  auto& pending = *static_cast<PendingOpen*>(data);
  if (pending.destroyed || gtk_widget_get_mapped(GTK_WIDGET(pending.menu.get())) != FALSE) return G_SOURCE_REMOVE;
  if (try_open(pending.menu.get(), pending.at)) return G_SOURCE_REMOVE;
  if (--pending.tries_left > 0) return G_SOURCE_CONTINUE;
  if (pending.not_shown) pending.not_shown();
  return G_SOURCE_REMOVE;
}

}  // namespace

void open_menu(GtkMenu* menu, std::optional<GdkPoint> at, std::function<void()> not_shown) {
  if (try_open(menu, at)) return;
  auto* pending = new PendingOpen{retain(menu), at, std::move(not_shown)};
  pending->on_destroy = g_signal_connect(
      menu, "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<PendingOpen*>(data)->destroyed = true; }), pending);
  g_timeout_add_full(G_PRIORITY_DEFAULT, kOpenRetryMs, &open_again, pending,
                     [](gpointer data) { delete static_cast<PendingOpen*>(data); });
}

MenuRegistry::~MenuRegistry() {
  for (auto& [id, item] : items_) g_signal_handlers_disconnect_by_data(item, this);
}

GtkWidget* MenuRegistry::build(const std::vector<MenuItem>& items) {
  GtkWidget* menu = gtk_menu_new();
  add_items(menu, items);
  gtk_widget_show_all(menu);
  return menu;
}

void MenuRegistry::add_items(GtkWidget* menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& entry : items) {
    GtkWidget* item = nullptr;
    switch (entry.kind) {
      case MenuItemKind::separator:
        item = gtk_separator_menu_item_new();
        break;
      case MenuItemKind::check:
        item = gtk_check_menu_item_new_with_label(entry.text.c_str());
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked ? TRUE : FALSE);
        break;
      case MenuItemKind::submenu: {
        item = gtk_menu_item_new_with_label(entry.text.c_str());
        GtkWidget* sub = gtk_menu_new();
        add_items(sub, entry.children);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
        break;
      }
      case MenuItemKind::item:
        item = gtk_menu_item_new_with_label(entry.text.c_str());
        break;
    }
    gtk_widget_set_sensitive(item, entry.enabled ? TRUE : FALSE);
    if (entry.kind == MenuItemKind::item || entry.kind == MenuItemKind::check) {
      g_object_set_data_full(G_OBJECT(item), kIdKey, g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(item, "activate", G_CALLBACK(&MenuRegistry::on_activate), this);
    }
    if (!entry.id.empty()) track(entry.id, item);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
}

void MenuRegistry::track(const std::string& id, GtkWidget* item) {
  items_.emplace(id, item);
  g_signal_connect(item, "destroy", G_CALLBACK(&MenuRegistry::on_destroy), this);
}

void MenuRegistry::on_activate(GtkMenuItem* item, gpointer self) {
  auto* registry = static_cast<MenuRegistry*>(self);
  if (registry->updating_) return;
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kIdKey));
  if (id != nullptr && registry->activate_) registry->activate_(id);
}

void MenuRegistry::on_destroy(GtkWidget* item, gpointer self) {
  auto* registry = static_cast<MenuRegistry*>(self);
  std::erase_if(registry->items_, [item](const auto& entry) { return entry.second == item; });
}

Status MenuRegistry::set_text(std::string_view id, std::string_view text) {
  auto [first, last] = items_.equal_range(id);
  if (first == last) return std::unexpected("no menu entry " + std::string(id));
  const std::string label(text);
  for (auto it = first; it != last; ++it) gtk_menu_item_set_label(GTK_MENU_ITEM(it->second), label.c_str());
  return {};
}

Status MenuRegistry::set_checked(std::string_view id, bool checked) {
  auto [first, last] = items_.equal_range(id);
  if (first == last) return std::unexpected("no menu entry " + std::string(id));
  updating_ = true;
  for (auto it = first; it != last; ++it) {
    if (GTK_IS_CHECK_MENU_ITEM(it->second)) {
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(it->second), checked ? TRUE : FALSE);
    }
  }
  updating_ = false;
  return {};
}

}  // namespace pemo::platform::gtk

#include "gtk_menu.hpp"

namespace pemo::platform::gtk {
namespace {
constexpr const char* kIdKey = "pemo-menu-id";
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

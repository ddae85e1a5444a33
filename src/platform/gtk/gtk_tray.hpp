// The tray icon, where the user's panel shows one: our own StatusNotifierItem for panels that
// speak that protocol, and an XEmbed tray icon (GtkStatusIcon) while no StatusNotifierWatcher
// runs, as with stalonetray or trayer. Both report their clicks. Without any tray, as under Xvfb,
// it simply shows nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gobject_ptr.hpp"
#include "gtk_menu.hpp"
#include "platform/host.hpp"
#include "sni_item.hpp"

namespace pemo::platform::gtk {

class Tray {
 public:
  Tray(std::string id, MenuRegistry& menus, std::function<void(TrayClick)> on_click);
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;
  ~Tray();

  Status set(const TrayIcon& icon);
  // A panel shows the icon: a watcher took the item, or an XEmbed tray embedded the icon.
  [[nodiscard]] bool host_connected() const;
  // The StatusNotifierItem's bus name, for the checks from outside.
  [[nodiscard]] const std::string& item_bus_name() const { return item_->bus_name(); }
  // Whether the XEmbed icon is offered to a tray now (it is, while no watcher has the item).
  [[nodiscard]] bool xembed_offered() const;

 private:
  void show_xembed(bool shown);
  // At the pointer, for a click on the XEmbed icon (the event being handled places it).
  void pop_up_menu();
  // At a point of the screen, for a panel's request that comes with no pointer event.
  void pop_up_menu_at(int x, int y);
  static gboolean on_button(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);

  MenuRegistry& menus_;
  std::function<void(TrayClick)> on_click_;
  GObjectPtr<GtkWidget> menu_;  // the tray menu, held for both icons
  GObjectPtr<GtkStatusIcon> xembed_;
  std::unique_ptr<StatusNotifierItem> item_;
};

}  // namespace pemo::platform::gtk

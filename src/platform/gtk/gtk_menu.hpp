// Native menus built from the host's menu records (tray menu and the character's quick menu); an
// entry's text and check mark are changed in place by its id.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include "platform/host.hpp"

namespace pemo::platform::gtk {

class MenuRegistry {
 public:
  using Activate = std::function<void(std::string_view id)>;
  explicit MenuRegistry(Activate activate) : activate_(std::move(activate)) {}
  MenuRegistry(const MenuRegistry&) = delete;
  MenuRegistry& operator=(const MenuRegistry&) = delete;
  ~MenuRegistry();

  // A new GtkMenu (floating reference) whose entries report their id when chosen.
  [[nodiscard]] GtkWidget* build(const std::vector<MenuItem>& items);
  Status set_text(std::string_view id, std::string_view text);
  Status set_checked(std::string_view id, bool checked);

 private:
  void add_items(GtkWidget* menu, const std::vector<MenuItem>& items);
  void track(const std::string& id, GtkWidget* item);
  static void on_activate(GtkMenuItem* item, gpointer self);
  static void on_destroy(GtkWidget* item, gpointer self);

  Activate activate_;
  std::multimap<std::string, GtkWidget*, std::less<>> items_;
  bool updating_ = false;  // setting a check mark activates the entry; that is not a choice
};

// Opens `menu` at the pointer, or at `at` (root window coordinates), with the pointer and keyboard
// grab a menu needs, whether or not an input event is being handled. A menu asked for by a page,
// by the companion loop or by a tray over D-Bus comes with none, and GTK would then know neither
// where to open it nor when the press that asked for it happened. GTK gives a menu up when its
// grab is refused (another client may hold one a moment longer), so the menu is opened again for
// a short while; `not_shown` runs if it never could be.
void open_menu(GtkMenu* menu, std::optional<GdkPoint> at = std::nullopt, std::function<void()> not_shown = {});

}  // namespace pemo::platform::gtk

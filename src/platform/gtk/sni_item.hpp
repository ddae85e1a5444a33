// Our own StatusNotifierItem on the session bus: the tray icon as panels that speak the
// StatusNotifierItem protocol see it. It is not a menu-only item, so a panel calls `Activate` on a
// left click (reported as a click of the left button); the menu is exported with dbusmenu for the
// panel to open on a right click. It registers with the panel's StatusNotifierWatcher whenever one
// runs, and says whether one took it.
#pragma once

#include <functional>
#include <string>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "gobject_ptr.hpp"
#include "gtk_icons.hpp"
#include "platform/host.hpp"

typedef struct _DbusmenuServer DbusmenuServer;

namespace pemo::platform::gtk {

class StatusNotifierItem {
 public:
  struct Callbacks {
    std::function<void(TrayClick)> click;
    // A panel that shows no dbusmenu asks the item for its menu at a point of the screen.
    std::function<void(int x, int y)> context_menu;
    // A watcher took the item (true) or went away (false).
    std::function<void(bool)> registered;
  };

  // Exports the item and its menu on the session bus (without one it stays silent).
  StatusNotifierItem(std::string id, Callbacks callbacks);
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;
  ~StatusNotifierItem();

  // The picture, title and menu a panel shows; the menu's entries are followed as they change.
  void set(const ArgbPixmap& picture, const std::string& title, GtkWidget* menu);

  [[nodiscard]] bool registered() const { return registered_; }
  [[nodiscard]] const std::string& bus_name() const { return bus_name_; }

 private:
  static void on_method(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                        const char* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_property(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                               const char* property, GError** error, gpointer self);
  static void on_name_acquired(GDBusConnection* bus, const char* name, gpointer self);
  static void on_watcher_appeared(GDBusConnection* bus, const char* name, const char* owner, gpointer self);
  static void on_watcher_vanished(GDBusConnection* bus, const char* name, gpointer self);
  static void on_registered(GObject* bus, GAsyncResult* result, gpointer self);

  [[nodiscard]] GVariant* property(std::string_view name) const;
  [[nodiscard]] GVariant* pixmaps() const;
  void register_with_watcher();
  void set_registered(bool registered);
  void emit(const char* signal, GVariant* parameters) const;

  std::string id_;
  Callbacks callbacks_;
  std::string bus_name_;
  std::string title_;
  ArgbPixmap picture_;
  GObjectPtr<GDBusConnection> bus_;
  GObjectPtr<GCancellable> cancel_;
  GObjectPtr<DbusmenuServer> menu_server_;
  guint object_id_ = 0;
  guint name_id_ = 0;
  guint watch_id_ = 0;
  bool name_owned_ = false;
  bool watcher_present_ = false;
  bool registered_ = false;
};

}  // namespace pemo::platform::gtk

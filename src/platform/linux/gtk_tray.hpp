// The tray icon: a StatusNotifierItem through libayatana-appindicator (which falls back to an
// XEmbed tray icon by itself). Without any tray host, as under Xvfb, it simply shows nothing.
#pragma once

#include <filesystem>
#include <string>

#include "gobject_ptr.hpp"
#include "gtk_menu.hpp"
#include "platform/host.hpp"

typedef struct _AppIndicator AppIndicator;

namespace pemo::platform::gtk {

class Tray {
 public:
  // A picture must be a file for the indicator: it is written into `icon_dir`. Without a picture,
  // or when it cannot be written there, the tray shows a themed icon instead.
  Tray(std::string id, std::filesystem::path icon_dir, MenuRegistry& menus);
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;
  ~Tray();

  Status set(const TrayIcon& icon);
  [[nodiscard]] bool host_connected() const { return connected_; }
  // The icon name shown now ("" before the first `set`).
  [[nodiscard]] std::string shown_icon_name() const;

 private:
  // The name the indicator shows: the picture's file, or the themed icon.
  std::string icon_name(const TrayIcon& icon);
  static void on_connection_changed(AppIndicator* indicator, gboolean connected, gpointer self);

  std::string id_;
  std::filesystem::path icon_dir_;
  MenuRegistry& menus_;
  GObjectPtr<AppIndicator> indicator_;
  GtkWidget* menu_ = nullptr;  // owned by the indicator once set
  unsigned icon_serial_ = 0;
  bool connected_ = false;
};

}  // namespace pemo::platform::gtk

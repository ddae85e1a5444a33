#include "gtk_tray.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include "core/atomic_file.hpp"
#include "core/private_folder.hpp"

namespace pemo::platform::gtk {

Tray::Tray(std::string id, std::filesystem::path icon_dir, MenuRegistry& menus)
    : id_(std::move(id)), icon_dir_(std::move(icon_dir)), menus_(menus) {}

Tray::~Tray() {
  if (indicator_) {
    g_signal_handlers_disconnect_by_data(indicator_.get(), this);
    app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
  }
}

void Tray::on_connection_changed(AppIndicator*, gboolean connected, gpointer self) {
  static_cast<Tray*>(self)->connected_ = connected != FALSE;
}

// A themed icon every icon theme carries, for when there is no picture of our own to show.
constexpr const char* kThemedIconName = "face-smile";

std::string Tray::icon_name(const TrayIcon& icon) {
  if (icon.png.empty()) return kThemedIconName;
  if (!core::create_own_subfolder(icon_dir_)) return kThemedIconName;
  // A new name per icon: indicator hosts cache icons by name.
  const std::string name = "pemo-tray-" + std::to_string(++icon_serial_);
  const std::string png(icon.png.begin(), icon.png.end());
  if (!core::write_file_atomically(icon_dir_ / (name + ".png"), png)) return kThemedIconName;
  if (icon_serial_ > 1) {
    std::error_code ec;
    std::filesystem::remove(icon_dir_ / ("pemo-tray-" + std::to_string(icon_serial_ - 1) + ".png"), ec);
  }
  return name;
}

std::string Tray::shown_icon_name() const {
  const char* name = indicator_ ? app_indicator_get_icon(indicator_.get()) : nullptr;
  return name != nullptr ? name : "";
}

Status Tray::set(const TrayIcon& icon) {
  const std::string name = icon_name(icon);
  if (!indicator_) {
    indicator_ = adopt(app_indicator_new(id_.c_str(), name.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
    g_signal_connect(indicator_.get(), APP_INDICATOR_SIGNAL_CONNECTION_CHANGED,
                     G_CALLBACK(&Tray::on_connection_changed), this);
  }
  if (name != kThemedIconName) app_indicator_set_icon_theme_path(indicator_.get(), icon_dir_.c_str());
  app_indicator_set_icon_full(indicator_.get(), name.c_str(), icon.tooltip.c_str());
  app_indicator_set_title(indicator_.get(), icon.tooltip.c_str());
  menu_ = menus_.build(icon.menu);
  app_indicator_set_menu(indicator_.get(), GTK_MENU(menu_));
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
  return {};
}

}  // namespace pemo::platform::gtk

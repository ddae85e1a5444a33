// The host of the program without a display: no window, page, tray or shortcut; events go nowhere
// and nothing is recorded, so a long run holds no growing log. Its main thread pumps a plain queue
// until exit(); the back end (the agent bridge, the commands' state) runs as on the desktop.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/host_base.hpp"

namespace pemo::platform {

class HeadlessHost final : public HostBase {
 public:
  // `data_dir` is the application-data folder, the same one the desktop host would use (empty:
  // none could be resolved).
  explicit HeadlessHost(std::filesystem::path data_dir);

  void set_assets(AssetResolver) override {}
  // Calls `on_ready` on the main thread, then pumps its queue until exit().
  [[nodiscard]] Result<int> run(const std::vector<WindowSpec>& windows, std::function<void()> on_ready) override;
  // From any thread, a signal handler's thread included.
  void exit(int code) override;

  void close_windows() override {}

  [[nodiscard]] bool has_window(std::string_view) const override { return false; }
  Status show(std::string_view label) override { return no_window(label); }
  Status hide(std::string_view label) override { return no_window(label); }
  Status set_focus(std::string_view label) override { return no_window(label); }
  Status set_position(std::string_view label, PhysicalPosition) override { return no_window(label); }
  Status set_size(std::string_view label, PhysicalSize) override { return no_window(label); }
  Status set_always_on_top(std::string_view label, bool) override { return no_window(label); }
  Status set_ignore_cursor_events(std::string_view label, bool) override { return no_window(label); }
  [[nodiscard]] Result<PhysicalPosition> outer_position(std::string_view label) const override;
  [[nodiscard]] Result<PhysicalSize> outer_size(std::string_view label) const override;
  [[nodiscard]] Result<double> scale_factor(std::string_view label) const override;
  [[nodiscard]] Result<bool> is_visible(std::string_view label) const override;
  [[nodiscard]] Result<bool> is_focused(std::string_view label) const override;
  Status popup_menu(std::string_view label, const std::vector<MenuItem>&) override { return no_window(label); }
  Status unminimise(std::string_view label) override { return no_window(label); }
  [[nodiscard]] Result<bool> is_minimised(std::string_view label) const override;
  Status set_focusable(std::string_view label, bool) override { return no_window(label); }
  Status set_resizable(std::string_view label, bool) override { return no_window(label); }
  Status set_on_all_workspaces(std::string_view label, bool) override { return no_window(label); }
  [[nodiscard]] Result<std::uint32_t> extended_style(std::string_view label) const override;
  Status set_extended_style(std::string_view label, std::uint32_t) override { return no_window(label); }
  // No display, no monitor: callers take their one-monitor fallback.
  [[nodiscard]] Result<std::vector<Monitor>> monitors() const override { return std::vector<Monitor>{}; }
  [[nodiscard]] Result<std::optional<Monitor>> monitor_of(std::string_view label) const override;

  // No tray host is a normal state on the desktop too: the icon is simply not shown.
  Status set_tray(const TrayIcon&) override { return {}; }
  Status set_menu_text(std::string_view, std::string_view) override { return {}; }
  Status set_menu_checked(std::string_view, bool) override { return {}; }

  Status register_shortcut(std::string_view shortcut) override;
  Status unregister_all_shortcuts() override { return {}; }
  Status register_window_shortcut(std::string_view shortcut, std::uint64_t window) override;
  Status unregister_window_shortcut() override { return {}; }
  [[nodiscard]] Result<bool> autostart_enabled() const override { return false; }
  Status set_autostart(bool enabled) override;
  Status write_clipboard(std::string_view) override;
  [[nodiscard]] Result<std::string> read_clipboard() const override;
  Status open_url(std::string_view url) override;

  [[nodiscard]] Result<std::filesystem::path> app_data_dir() const override;
  [[nodiscard]] Result<std::filesystem::path> local_data_dir() const override { return app_data_dir(); }

 private:
  static Status no_window(std::string_view label) { return std::unexpected(window_not_found_text(label)); }
  void emit_to_pages(std::string_view, const std::string&) override {}
  Status start_dragging(std::string_view label) override { return no_window(label); }

  std::filesystem::path data_dir_;
  std::mutex exit_mutex_;
  int exit_code_ = 0;
};

}  // namespace pemo::platform

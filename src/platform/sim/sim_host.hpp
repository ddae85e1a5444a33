// The simulated host: windows, pages, menus, shortcuts and services in memory. It records every
// call so tests can assert on them, fails any operation on request, and delivers window events
// synchronously from set_position and set_size, as a desktop window manager does.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.hpp"

namespace pemo::platform::sim {

struct SimWindow {
  WindowSpec spec;
  bool visible = false;
  bool focused = false;
  bool always_on_top = true;
  bool ignore_cursor = false;
  PhysicalPosition position;
  PhysicalSize size;
  double scale = 1.0;
};

struct EmittedEvent {
  std::string name;
  std::string payload;
};

class SimHost final : public Host {
 public:
  explicit SimHost(std::filesystem::path data_dir);

  void set_handlers(HostHandlers handlers) override;
  void set_assets(AssetResolver resolver) override;
  [[nodiscard]] Result<int> run(const std::vector<WindowSpec>& windows, std::function<void()> on_ready) override;
  void exit(int code) override;

  void call_on_main(const std::function<void()>& fn) override;
  void post_to_main(std::function<void()> fn) override;
  [[nodiscard]] bool on_main_thread() const override;

  [[nodiscard]] bool has_window(std::string_view label) const override;
  Status show(std::string_view label) override;
  Status hide(std::string_view label) override;
  Status set_focus(std::string_view label) override;
  Status set_position(std::string_view label, PhysicalPosition position) override;
  Status set_size(std::string_view label, PhysicalSize size) override;
  Status set_always_on_top(std::string_view label, bool on_top) override;
  Status set_ignore_cursor_events(std::string_view label, bool ignore) override;
  [[nodiscard]] Result<PhysicalPosition> outer_position(std::string_view label) const override;
  [[nodiscard]] Result<PhysicalSize> outer_size(std::string_view label) const override;
  [[nodiscard]] Result<double> scale_factor(std::string_view label) const override;
  [[nodiscard]] Result<bool> is_visible(std::string_view label) const override;
  [[nodiscard]] Result<bool> is_focused(std::string_view label) const override;
  Status popup_menu(std::string_view label, const std::vector<MenuItem>& items) override;

  Status emit(std::string_view event, const std::string& payload_json) override;

  Status set_tray(const TrayIcon& icon) override;
  Status set_menu_text(std::string_view id, std::string_view text) override;
  Status set_menu_checked(std::string_view id, bool checked) override;

  Status register_shortcut(std::string_view shortcut) override;
  Status unregister_all_shortcuts() override;

  [[nodiscard]] Result<bool> autostart_enabled() const override;
  Status set_autostart(bool enabled) override;

  Status write_clipboard(std::string_view text) override;
  [[nodiscard]] Result<std::string> read_clipboard() const override;
  Status open_url(std::string_view url) override;

  [[nodiscard]] Result<std::filesystem::path> app_data_dir() const override;
  [[nodiscard]] Result<std::filesystem::path> local_data_dir() const override;

  // --- test controls ---
  // The named operation ("show", "emit", "register_shortcut", "app_data_dir", …) fails with `error`
  // until cleared with an empty error.
  void fail(std::string_view operation, std::string error);
  // Every call in order, as "operation label-or-argument".
  [[nodiscard]] std::vector<std::string> calls() const;
  [[nodiscard]] std::vector<EmittedEvent> events() const;
  // Hands each emitted event to `sink` as it happens (the harness prints them).
  void on_emit(std::function<void(const EmittedEvent&)> sink);
  [[nodiscard]] SimWindow window(std::string_view label) const;
  [[nodiscard]] std::set<std::string> registered_shortcuts() const;
  [[nodiscard]] std::vector<std::string> opened_urls() const;
  [[nodiscard]] std::optional<TrayIcon> tray() const;
  [[nodiscard]] std::optional<int> exit_code() const;
  // Runs closures posted to the main thread.
  void run_posted();
  // Delivers a page call as the bridge would; the answer is passed to `respond`.
  bool page_call(const PageCall& call, Responder respond);
  // Raises the shortcut, menu or tray handlers as the desktop would.
  void press_shortcut(std::string_view shortcut, ShortcutState state);
  void choose_menu(std::string_view id);
  void click_tray(TrayClick click);
  // A user-made window change (drag, focus change), delivered as window events.
  void user_moves(std::string_view label, PhysicalPosition position);
  void user_focuses(std::string_view label, bool focused);
  void set_scale(std::string_view label, double scale);

 private:
  Status check(std::string_view operation, std::string_view argument) const;
  void deliver(const WindowEvent& event);
  Result<SimWindow*> find(std::string_view label);
  Result<const SimWindow*> find(std::string_view label) const;

  mutable std::recursive_mutex mutex_;
  std::filesystem::path data_dir_;
  HostHandlers handlers_;
  AssetResolver assets_;
  std::map<std::string, SimWindow, std::less<>> windows_;
  std::vector<std::string> window_order_;
  mutable std::vector<std::string> calls_;
  std::vector<EmittedEvent> events_;
  std::function<void(const EmittedEvent&)> emit_sink_;
  std::map<std::string, std::string, std::less<>> failures_;
  std::set<std::string> shortcuts_;
  std::vector<std::string> urls_;
  std::optional<TrayIcon> tray_;
  std::string clipboard_;
  bool autostart_ = false;
  std::optional<int> exit_code_;
  std::vector<std::function<void()>> posted_;
  std::thread::id main_thread_ = std::this_thread::get_id();
};

}  // namespace pemo::platform::sim

// The simulated host: windows, pages, menus, shortcuts and services in memory. It records every
// call so tests can assert on them, fails any operation on request, and delivers window events
// synchronously from set_position and set_size, as a desktop window manager does. Its main thread
// is the thread that made it, with a real queue the test pumps (run_posted): events reach the
// pages only when pumped, and an operation another thread makes on a window, the tray, a menu, a
// shortcut or the clipboard waits for the pump as it would for the desktop's main thread, so a
// wait on a main thread that is itself waiting shows in a test instead of running inline.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host_base.hpp"

namespace pemo::doubles {

struct SimWindow {
  platform::WindowSpec spec;
  bool visible = false;
  bool focused = false;
  bool always_on_top = true;
  bool ignore_cursor = false;
  bool minimised = false;
  bool focusable = true;
  bool resizable = true;
  bool all_workspaces = false;
  std::uint32_t extended_style = 0;
  platform::PhysicalPosition position;
  platform::PhysicalSize size;
  double scale = 1.0;
};

struct EmittedEvent {
  std::string name;
  std::string payload;
};

class SimHost final : public platform::HostBase {
 public:
  explicit SimHost(std::filesystem::path data_dir, platform::FrameworkCommandCheck check_framework_command = {});

  void set_assets(platform::AssetResolver resolver) override;
  [[nodiscard]] platform::Result<int> run(const std::vector<platform::WindowSpec>& windows,
                                          std::function<void()> on_ready) override;
  void exit(int code) override;

  // Records "close_windows"; the windows stay readable for the test's checks.
  void close_windows() override;

  [[nodiscard]] bool has_window(std::string_view label) const override;
  platform::Status show(std::string_view label) override;
  platform::Status hide(std::string_view label) override;
  platform::Status set_focus(std::string_view label) override;
  platform::Status set_position(std::string_view label, platform::PhysicalPosition position) override;
  platform::Status set_size(std::string_view label, platform::PhysicalSize size) override;
  platform::Status set_always_on_top(std::string_view label, bool on_top) override;
  platform::Status set_ignore_cursor_events(std::string_view label, bool ignore) override;
  [[nodiscard]] platform::Result<platform::PhysicalPosition> outer_position(std::string_view label) const override;
  [[nodiscard]] platform::Result<platform::PhysicalSize> outer_size(std::string_view label) const override;
  [[nodiscard]] platform::Result<double> scale_factor(std::string_view label) const override;
  [[nodiscard]] platform::Result<bool> is_visible(std::string_view label) const override;
  [[nodiscard]] platform::Result<bool> is_focused(std::string_view label) const override;
  platform::Status popup_menu(std::string_view label, const std::vector<platform::MenuItem>& items) override;
  platform::Status unminimise(std::string_view label) override;
  [[nodiscard]] platform::Result<bool> is_minimised(std::string_view label) const override;
  platform::Status set_focusable(std::string_view label, bool focusable) override;
  platform::Status set_resizable(std::string_view label, bool resizable) override;
  platform::Status set_on_all_workspaces(std::string_view label, bool all) override;
  [[nodiscard]] platform::Result<std::uint32_t> extended_style(std::string_view label) const override;
  platform::Status set_extended_style(std::string_view label, std::uint32_t style) override;
  [[nodiscard]] platform::Result<std::vector<platform::Monitor>> monitors() const override;
  // The monitor the window overlaps most (the first of equals).
  [[nodiscard]] platform::Result<std::optional<platform::Monitor>> monitor_of(std::string_view label) const override;

  // Checked (and failed on request) now; delivered to the pages when the queue is pumped.
  platform::Status emit_drawn(std::string_view event, std::function<std::string()> draw) override;

  platform::Status set_tray(const platform::TrayIcon& icon) override;
  platform::Status set_menu_text(std::string_view id, std::string_view text) override;
  platform::Status set_menu_checked(std::string_view id, bool checked) override;

  platform::Status register_shortcut(std::string_view shortcut) override;
  platform::Status unregister_all_shortcuts() override;
  platform::Status register_window_shortcut(std::string_view shortcut, std::uint64_t window) override;
  platform::Status unregister_window_shortcut() override;

  [[nodiscard]] platform::Result<bool> autostart_enabled() const override;
  platform::Status set_autostart(bool enabled) override;

  platform::Status write_clipboard(std::string_view text) override;
  [[nodiscard]] platform::Result<std::string> read_clipboard() const override;
  platform::Status open_url(std::string_view url) override;

  [[nodiscard]] platform::Result<std::filesystem::path> app_data_dir() const override;
  [[nodiscard]] platform::Result<std::filesystem::path> local_data_dir() const override;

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
  // The shortcut held for one window, with that window.
  [[nodiscard]] std::optional<std::pair<std::string, std::uint64_t>> window_shortcut() const;
  [[nodiscard]] std::vector<std::string> opened_urls() const;
  [[nodiscard]] std::optional<platform::TrayIcon> tray() const;
  // The entries of the last menu popped up on a window.
  [[nodiscard]] std::optional<std::vector<platform::MenuItem>> last_popup_menu() const;
  [[nodiscard]] std::optional<int> exit_code() const;
  // Pumps the main-thread queue: runs what was posted (and what that posts) on the calling thread.
  void run_posted();
  // How long another thread's wait on the main thread may last before it is given up (and
  // counted); the default is long enough for any pump a test makes.
  using platform::HostBase::set_main_wait_limit;
  // Waits of other threads on the main thread that no pump answered within the limit.
  [[nodiscard]] std::size_t unanswered_main_waits() const { return main_queue().unanswered_waits(); }
  // Threads waiting on the main thread right now.
  [[nodiscard]] std::size_t main_waiters() const { return main_queue().waiters(); }
  // The most closures the main-thread queue has held at once.
  [[nodiscard]] std::size_t main_queue_longest() const { return main_queue().longest(); }
  // Delivers a page call as the bridge would; the answer is passed to `respond`.
  void page_call(const platform::PageCall& call, const platform::Responder& respond);
  // Raises the shortcut, menu or tray handlers as the desktop would.
  void press_shortcut(std::string_view shortcut, platform::ShortcutState state);
  void choose_menu(std::string_view id);
  void click_tray(platform::TrayClick click);
  // A user-made window change (drag, focus change), delivered as window events.
  void user_moves(std::string_view label, platform::PhysicalPosition position);
  void user_resizes(std::string_view label, platform::PhysicalSize size);
  void user_minimises(std::string_view label, bool minimised);
  // Replaces the monitors (default: one primary 1920x1080, work area 1920x1032, scale 1); each
  // window takes the scale of the monitor that holds it.
  void set_monitors(std::vector<platform::Monitor> monitors);
  void user_focuses(std::string_view label, bool focused);
  void set_scale(std::string_view label, double scale);

 private:
  enum class Side : std::uint8_t { main_thread, any_thread };
  void emit_to_pages(std::string_view event, const std::string& payload_json) override;
  platform::Status start_dragging(std::string_view label) override;
  // Records the call and answers its failure, if one was asked for; a main-thread operation made
  // from another thread first waits for the pump.
  platform::Status check(std::string_view operation, std::string_view argument, Side side = Side::main_thread) const;
  void deliver(const platform::WindowEvent& event);
  platform::Result<SimWindow*> find(std::string_view label);
  platform::Result<const SimWindow*> find(std::string_view label) const;
  // Changes one window field under the lock after recording the call.
  template <class F>
  platform::Status change(std::string_view operation, std::string_view label, std::string_view argument, F apply);
  [[nodiscard]] std::optional<platform::Monitor> monitor_holding(const SimWindow& w) const;

  mutable std::recursive_mutex mutex_;
  std::filesystem::path data_dir_;
  platform::AssetResolver assets_;
  std::map<std::string, SimWindow, std::less<>> windows_;
  std::vector<platform::Monitor> monitors_{platform::Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1032}, 1.0, true}};
  std::vector<std::string> window_order_;
  mutable std::vector<std::string> calls_;
  std::vector<EmittedEvent> events_;
  std::function<void(const EmittedEvent&)> emit_sink_;
  std::map<std::string, std::string, std::less<>> failures_;
  std::set<std::string> shortcuts_;
  std::optional<std::pair<std::string, std::uint64_t>> window_shortcut_;
  std::vector<std::string> urls_;
  std::optional<platform::TrayIcon> tray_;
  std::optional<std::vector<platform::MenuItem>> popup_;
  std::string clipboard_;
  bool autostart_ = false;
  std::optional<int> exit_code_;
};

}  // namespace pemo::doubles

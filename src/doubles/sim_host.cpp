#include "doubles/sim_host.hpp"

#include <algorithm>
#include <system_error>

#include "core/private_folder.hpp"

namespace pemo::doubles {

namespace {

// Long enough for any pump a test makes; a wait past it is counted as unanswered.
constexpr std::chrono::seconds kTestMainWaitLimit{30};

}  // namespace

SimHost::SimHost(std::filesystem::path data_dir, platform::FrameworkCommandCheck check_framework_command)
    : platform::HostBase(std::move(check_framework_command)), data_dir_(std::move(data_dir)) {
  set_main_wait_limit(kTestMainWaitLimit);
}

platform::Status SimHost::check(std::string_view operation, std::string_view argument, Side side) const {
  if (side == Side::main_thread) {
    if (auto answered = main_queue().call([] {}, main_wait_limit()); !answered) {
      if (answered.error() != platform::kMainThreadSilent) return std::unexpected(answered.error());
      return std::unexpected("the main thread did not answer: " + std::string(operation));
    }
  }
  std::lock_guard lock(mutex_);
  std::string entry(operation);
  if (!argument.empty()) entry += " " + std::string(argument);
  calls_.push_back(std::move(entry));
  if (const auto it = failures_.find(operation); it != failures_.end()) return std::unexpected(it->second);
  return {};
}

void SimHost::set_assets(platform::AssetResolver resolver) {
  std::lock_guard lock(mutex_);
  assets_ = std::move(resolver);
}

platform::Result<int> SimHost::run(const std::vector<platform::WindowSpec>& windows, std::function<void()> on_ready) {
  if (auto s = check("run", "", Side::any_thread); !s) return std::unexpected(s.error());
  for (const auto& spec : windows) {
    if (auto s = check("create_window", spec.label, Side::any_thread); !s) return std::unexpected(s.error());
    std::lock_guard lock(mutex_);
    SimWindow w;
    w.spec = spec;
    w.visible = spec.visible;
    w.size = {static_cast<std::uint32_t>(spec.width), static_cast<std::uint32_t>(spec.height)};
    windows_[spec.label] = w;
    window_order_.push_back(spec.label);
  }
  (void)check("setup", "", Side::any_thread);
  if (on_ready) on_ready();
  return 0;
}

void SimHost::exit(int code) {
  (void)check("exit", std::to_string(code), Side::any_thread);
  std::lock_guard lock(mutex_);
  exit_code_ = code;
}

void SimHost::run_posted() { main_queue().run_pending(); }

void SimHost::close_windows() { (void)check("close_windows", "", Side::any_thread); }

platform::Result<SimWindow*> SimHost::find(std::string_view label) {
  const auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected(platform::window_not_found_text(label));
  return &it->second;
}

platform::Result<const SimWindow*> SimHost::find(std::string_view label) const {
  const auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected(platform::window_not_found_text(label));
  return &it->second;
}

bool SimHost::has_window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return windows_.contains(label);
}

platform::Status SimHost::show(std::string_view label) {
  if (auto s = check("show", label); !s) return s;
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  (*w)->visible = true;
  return {};
}

platform::Status SimHost::hide(std::string_view label) {
  if (auto s = check("hide", label); !s) return s;
  bool lost_focus = false;
  {
    std::lock_guard lock(mutex_);
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    (*w)->visible = false;
    lost_focus = (*w)->focused;
    (*w)->focused = false;
  }
  if (lost_focus) deliver({std::string(label), platform::WindowEventKind::unfocused, {}, {}, 1.0});
  return {};
}

platform::Status SimHost::set_focus(std::string_view label) {
  if (auto s = check("set_focus", label); !s) return s;
  {
    std::lock_guard lock(mutex_);
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    if ((*w)->focused) return {};
  }
  user_focuses(label, true);
  return {};
}

platform::Status SimHost::set_position(std::string_view label, platform::PhysicalPosition position) {
  if (auto s = check("set_position",
                     std::string(label) + " " + std::to_string(position.x) + "," + std::to_string(position.y));
      !s) {
    return s;
  }
  {
    std::lock_guard lock(mutex_);
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    if ((*w)->position == position) return {};
    (*w)->position = position;
  }
  deliver({std::string(label), platform::WindowEventKind::moved, position, {}, 1.0});
  return {};
}

platform::Status SimHost::set_size(std::string_view label, platform::PhysicalSize size) {
  if (auto s =
          check("set_size", std::string(label) + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
      !s) {
    return s;
  }
  {
    std::lock_guard lock(mutex_);
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    if ((*w)->size == size) return {};
    (*w)->size = size;
  }
  deliver({std::string(label), platform::WindowEventKind::resized, {}, size, 1.0});
  return {};
}

platform::Status SimHost::set_always_on_top(std::string_view label, bool on_top) {
  if (auto s = check("set_always_on_top", std::string(label) + (on_top ? " true" : " false")); !s) return s;
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  (*w)->always_on_top = on_top;
  return {};
}

platform::Status SimHost::set_ignore_cursor_events(std::string_view label, bool ignore) {
  if (auto s = check("set_ignore_cursor_events", std::string(label) + (ignore ? " true" : " false")); !s) return s;
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  (*w)->ignore_cursor = ignore;
  return {};
}

platform::Result<platform::PhysicalPosition> SimHost::outer_position(std::string_view label) const {
  if (auto s = check("outer_position", label); !s) return std::unexpected(s.error());
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->position;
}

platform::Result<platform::PhysicalSize> SimHost::outer_size(std::string_view label) const {
  if (auto s = check("outer_size", label); !s) return std::unexpected(s.error());
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->size;
}

platform::Result<double> SimHost::scale_factor(std::string_view label) const {
  if (auto s = check("scale_factor", label); !s) return std::unexpected(s.error());
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->scale;
}

platform::Result<bool> SimHost::is_visible(std::string_view label) const {
  if (auto s = check("is_visible", label); !s) return std::unexpected(s.error());
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->visible;
}

platform::Result<bool> SimHost::is_focused(std::string_view label) const {
  if (auto s = check("is_focused", label); !s) return std::unexpected(s.error());
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->focused;
}

platform::Status SimHost::popup_menu(std::string_view label, const std::vector<platform::MenuItem>& items) {
  if (auto s = check("popup_menu", std::string(label) + " " + std::to_string(items.size())); !s) return s;
  std::lock_guard lock(mutex_);
  if (auto w = find(label); !w) return std::unexpected(w.error());
  popup_ = items;
  return {};
}

template <class F>
platform::Status SimHost::change(std::string_view operation, std::string_view label, std::string_view argument,
                                 F apply) {
  if (auto s = check(operation, std::string(label) + " " + std::string(argument)); !s) return s;
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  apply(**w);
  return {};
}

platform::Status SimHost::unminimise(std::string_view label) {
  return change("unminimise", label, "", [](SimWindow& w) { w.minimised = false; });
}

platform::Result<bool> SimHost::is_minimised(std::string_view label) const {
  if (auto s = check("is_minimised", label); !s) return std::unexpected(s.error());
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->minimised;
}

platform::Status SimHost::set_focusable(std::string_view label, bool focusable) {
  return change("set_focusable", label, focusable ? "true" : "false", [&](SimWindow& w) { w.focusable = focusable; });
}

platform::Status SimHost::set_resizable(std::string_view label, bool resizable) {
  return change("set_resizable", label, resizable ? "true" : "false", [&](SimWindow& w) { w.resizable = resizable; });
}

platform::Status SimHost::set_on_all_workspaces(std::string_view label, bool all) {
  return change("set_on_all_workspaces", label, all ? "true" : "false", [&](SimWindow& w) { w.all_workspaces = all; });
}

platform::Result<std::uint32_t> SimHost::extended_style(std::string_view label) const {
  if (auto s = check("extended_style", label); !s) return std::unexpected(s.error());
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->extended_style;
}

platform::Status SimHost::set_extended_style(std::string_view label, std::uint32_t style) {
  return change("set_extended_style", label, std::to_string(style), [&](SimWindow& w) {
    w.extended_style = style;
    w.ignore_cursor = (style & platform::window_style::kTransparent) != 0;
  });
}

platform::Result<std::vector<platform::Monitor>> SimHost::monitors() const {
  if (auto s = check("monitors", ""); !s) return std::unexpected(s.error());
  std::lock_guard lock(mutex_);
  return monitors_;
}

namespace {

std::int64_t overlap(std::int64_t a, std::int64_t a_len, std::int64_t b, std::int64_t b_len) {
  return std::max<std::int64_t>(0, std::min(a + a_len, b + b_len) - std::max(a, b));
}

}  // namespace

std::optional<platform::Monitor> SimHost::monitor_holding(const SimWindow& w) const {
  std::optional<platform::Monitor> best;
  std::int64_t best_area = 0;
  for (const auto& m : monitors_) {
    const auto area = overlap(w.position.x, w.size.width, m.geometry.x, m.geometry.width) *
                      overlap(w.position.y, w.size.height, m.geometry.y, m.geometry.height);
    if (area > best_area) {
      best = m;
      best_area = area;
    }
  }
  return best;
}

platform::Result<std::optional<platform::Monitor>> SimHost::monitor_of(std::string_view label) const {
  if (auto s = check("monitor_of", label); !s) return std::unexpected(s.error());
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return monitor_holding(**w);
}

void SimHost::set_monitors(std::vector<platform::Monitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
  for (auto& [label, w] : windows_) {
    if (const auto m = monitor_holding(w)) w.scale = m->scale;
  }
}

platform::Status SimHost::emit_drawn(std::string_view event, std::function<std::string()> draw) {
  if (auto s = check("emit", event, Side::any_thread); !s) return s;
  return platform::HostBase::emit_drawn(event, std::move(draw));
}

platform::Status SimHost::start_dragging(std::string_view label) {
  if (auto s = check("start_dragging", label); !s) return s;
  std::lock_guard lock(mutex_);
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return {};
}

void SimHost::emit_to_pages(std::string_view event, const std::string& payload_json) {
  EmittedEvent e{std::string(event), payload_json};
  std::function<void(const EmittedEvent&)> sink;
  {
    std::lock_guard lock(mutex_);
    events_.push_back(e);
    sink = emit_sink_;
  }
  if (sink) sink(e);
}

platform::Status SimHost::set_tray(const platform::TrayIcon& icon) {
  if (auto s = check("set_tray", ""); !s) return s;
  std::lock_guard lock(mutex_);
  tray_ = icon;
  return {};
}

namespace {

platform::MenuItem* find_item(std::vector<platform::MenuItem>& items, std::string_view id) {
  for (auto& item : items) {
    if (item.id == id) return &item;
    if (auto* inner = find_item(item.children, id)) return inner;
  }
  return nullptr;
}

}  // namespace

platform::Status SimHost::set_menu_text(std::string_view id, std::string_view text) {
  if (auto s = check("set_menu_text", std::string(id) + " " + std::string(text)); !s) return s;
  std::lock_guard lock(mutex_);
  if (!tray_) return std::unexpected(std::string("menu item not found: ") + std::string(id));
  auto* item = find_item(tray_->menu, id);
  if (item == nullptr) return std::unexpected(std::string("menu item not found: ") + std::string(id));
  item->text = text;
  return {};
}

platform::Status SimHost::set_menu_checked(std::string_view id, bool checked) {
  if (auto s = check("set_menu_checked", std::string(id) + (checked ? " true" : " false")); !s) return s;
  std::lock_guard lock(mutex_);
  if (!tray_) return std::unexpected(std::string("menu item not found: ") + std::string(id));
  auto* item = find_item(tray_->menu, id);
  if (item == nullptr) return std::unexpected(std::string("menu item not found: ") + std::string(id));
  item->checked = checked;
  return {};
}

platform::Status SimHost::register_shortcut(std::string_view shortcut) {
  if (auto s = check("register_shortcut", shortcut); !s) return s;
  std::lock_guard lock(mutex_);
  shortcuts_.insert(std::string(shortcut));
  return {};
}

platform::Status SimHost::unregister_all_shortcuts() {
  if (auto s = check("unregister_all_shortcuts", ""); !s) return s;
  std::lock_guard lock(mutex_);
  shortcuts_.clear();
  return {};
}

platform::Status SimHost::register_window_shortcut(std::string_view shortcut, std::uint64_t window) {
  if (auto s = check("register_window_shortcut", std::string(shortcut) + " " + std::to_string(window)); !s) return s;
  std::lock_guard lock(mutex_);
  window_shortcut_.emplace(std::string(shortcut), window);
  return {};
}

platform::Status SimHost::unregister_window_shortcut() {
  if (auto s = check("unregister_window_shortcut", ""); !s) return s;
  std::lock_guard lock(mutex_);
  window_shortcut_.reset();
  return {};
}

platform::Result<bool> SimHost::autostart_enabled() const {
  if (auto s = check("autostart_enabled", "", Side::any_thread); !s) return std::unexpected(s.error());
  std::lock_guard lock(mutex_);
  return autostart_;
}

platform::Status SimHost::set_autostart(bool enabled) {
  if (auto s = check("set_autostart", enabled ? "true" : "false", Side::any_thread); !s) return s;
  std::lock_guard lock(mutex_);
  autostart_ = enabled;
  return {};
}

platform::Status SimHost::write_clipboard(std::string_view text) {
  if (auto s = check("write_clipboard", ""); !s) return s;
  std::lock_guard lock(mutex_);
  clipboard_ = text;
  return {};
}

platform::Result<std::string> SimHost::read_clipboard() const {
  if (auto s = check("read_clipboard", ""); !s) return std::unexpected(s.error());
  std::lock_guard lock(mutex_);
  return clipboard_;
}

platform::Status SimHost::open_url(std::string_view url) {
  if (auto s = check("open_url", url, Side::any_thread); !s) return s;
  std::lock_guard lock(mutex_);
  urls_.emplace_back(url);
  return {};
}

platform::Result<std::filesystem::path> SimHost::app_data_dir() const {
  if (auto s = check("app_data_dir", "", Side::any_thread); !s) return std::unexpected(s.error());
  if (auto made = core::create_private_folders(data_dir_); !made) return std::unexpected(made.error());
  return data_dir_;
}

// One folder for both, as on the Linux desktop, where XDG keeps no roaming and local split.
platform::Result<std::filesystem::path> SimHost::local_data_dir() const {
  if (auto s = check("local_data_dir", "", Side::any_thread); !s) return std::unexpected(s.error());
  if (auto made = core::create_private_folders(data_dir_); !made) return std::unexpected(made.error());
  return data_dir_;
}

void SimHost::fail(std::string_view operation, std::string error) {
  std::lock_guard lock(mutex_);
  if (error.empty()) {
    failures_.erase(std::string(operation));
  } else {
    failures_[std::string(operation)] = std::move(error);
  }
}

std::vector<std::string> SimHost::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<EmittedEvent> SimHost::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void SimHost::on_emit(std::function<void(const EmittedEvent&)> sink) {
  std::lock_guard lock(mutex_);
  emit_sink_ = std::move(sink);
}

SimWindow SimHost::window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(label);
  return it == windows_.end() ? SimWindow{} : it->second;
}

std::set<std::string> SimHost::registered_shortcuts() const {
  std::lock_guard lock(mutex_);
  return shortcuts_;
}

std::optional<std::pair<std::string, std::uint64_t>> SimHost::window_shortcut() const {
  std::lock_guard lock(mutex_);
  return window_shortcut_;
}

std::vector<std::string> SimHost::opened_urls() const {
  std::lock_guard lock(mutex_);
  return urls_;
}

std::optional<platform::TrayIcon> SimHost::tray() const {
  std::lock_guard lock(mutex_);
  return tray_;
}

std::optional<std::vector<platform::MenuItem>> SimHost::last_popup_menu() const {
  std::lock_guard lock(mutex_);
  return popup_;
}

std::optional<int> SimHost::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

void SimHost::page_call(const platform::PageCall& call, const platform::Responder& respond) {
  route_page_call(call, respond);
}

void SimHost::press_shortcut(std::string_view shortcut, platform::ShortcutState state) {
  if (const auto on_shortcut = handlers().shortcut) on_shortcut(shortcut, state);
}

void SimHost::choose_menu(std::string_view id) {
  if (const auto on_menu = handlers().menu) on_menu(id);
}

void SimHost::click_tray(platform::TrayClick click) {
  if (const auto on_tray = handlers().tray) on_tray(click);
}

void SimHost::user_moves(std::string_view label, platform::PhysicalPosition position) {
  {
    std::lock_guard lock(mutex_);
    auto w = find(label);
    if (!w) return;
    (*w)->position = position;
  }
  deliver({std::string(label), platform::WindowEventKind::moved, position, {}, 1.0});
}

void SimHost::user_resizes(std::string_view label, platform::PhysicalSize size) {
  {
    std::lock_guard lock(mutex_);
    auto w = find(label);
    if (!w) return;
    (*w)->size = size;
  }
  deliver({std::string(label), platform::WindowEventKind::resized, {}, size, 1.0});
}

void SimHost::user_minimises(std::string_view label, bool minimised) {
  std::lock_guard lock(mutex_);
  if (auto w = find(label)) (*w)->minimised = minimised;
}

void SimHost::user_focuses(std::string_view label, bool focused) {
  std::vector<std::string> lost;
  {
    std::lock_guard lock(mutex_);
    auto w = find(label);
    if (!w) return;
    if (focused) {
      for (auto& [other_label, other] : windows_) {
        if (other_label != label && other.focused) {
          other.focused = false;
          lost.push_back(other_label);
        }
      }
    }
    (*w)->focused = focused;
  }
  for (const auto& other : lost) deliver({other, platform::WindowEventKind::unfocused, {}, {}, 1.0});
  deliver({std::string(label),
           focused ? platform::WindowEventKind::focused : platform::WindowEventKind::unfocused,
           {},
           {},
           1.0});
}

void SimHost::set_scale(std::string_view label, double scale) {
  {
    std::lock_guard lock(mutex_);
    auto w = find(label);
    if (!w) return;
    (*w)->scale = scale;
  }
  deliver({std::string(label), platform::WindowEventKind::scale_changed, {}, {}, scale});
}

void SimHost::deliver(const platform::WindowEvent& event) {
  if (const auto on_event = handlers().window_event) on_event(event);
}

}  // namespace pemo::doubles

#include "platform/headless_host.hpp"

#include <system_error>
#include <utility>

#include "core/private_folder.hpp"

namespace pemo::platform {

namespace {

constexpr std::string_view kNoDisplay = "this needs a display; the program runs without one";

}  // namespace

HeadlessHost::HeadlessHost(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

Result<int> HeadlessHost::run(const std::vector<WindowSpec>& /*windows*/, std::function<void()> on_ready) {
  if (!on_main_thread()) return std::unexpected(std::string("run must be called on the thread that created the host"));
  if (on_ready) on_ready();
  main_queue().run_until_closed();
  const std::lock_guard lock(exit_mutex_);
  return exit_code_;
}

void HeadlessHost::exit(int code) {
  {
    const std::lock_guard lock(exit_mutex_);
    exit_code_ = code;
  }
  main_queue().close();
}

Result<PhysicalPosition> HeadlessHost::outer_position(std::string_view label) const {
  return std::unexpected(window_not_found_text(label));
}
Result<PhysicalSize> HeadlessHost::outer_size(std::string_view label) const {
  return std::unexpected(window_not_found_text(label));
}
Result<double> HeadlessHost::scale_factor(std::string_view label) const {
  return std::unexpected(window_not_found_text(label));
}
Result<bool> HeadlessHost::is_visible(std::string_view label) const {
  return std::unexpected(window_not_found_text(label));
}
Result<bool> HeadlessHost::is_focused(std::string_view label) const {
  return std::unexpected(window_not_found_text(label));
}

Result<bool> HeadlessHost::is_minimised(std::string_view label) const {
  return std::unexpected(window_not_found_text(label));
}
Result<std::uint32_t> HeadlessHost::extended_style(std::string_view label) const {
  return std::unexpected(window_not_found_text(label));
}
Result<std::optional<Monitor>> HeadlessHost::monitor_of(std::string_view label) const {
  return std::unexpected(window_not_found_text(label));
}

Status HeadlessHost::register_shortcut(std::string_view /*shortcut*/) {
  return std::unexpected(std::string(kNoDisplay));
}
Status HeadlessHost::register_window_shortcut(std::string_view /*shortcut*/, std::uint64_t /*window*/) {
  return std::unexpected(std::string(kNoDisplay));
}
Status HeadlessHost::set_autostart(bool /*enabled*/) { return std::unexpected(std::string(kNoDisplay)); }
Status HeadlessHost::write_clipboard(std::string_view /*text*/) { return std::unexpected(std::string(kNoDisplay)); }
Result<std::string> HeadlessHost::read_clipboard() const { return std::unexpected(std::string(kNoDisplay)); }
Status HeadlessHost::open_url(std::string_view /*url*/) { return std::unexpected(std::string(kNoDisplay)); }

Result<std::filesystem::path> HeadlessHost::app_data_dir() const {
  if (data_dir_.empty()) return std::unexpected(std::string("no application-data folder"));
  if (auto made = core::create_private_folders(data_dir_); !made) return std::unexpected(made.error());
  return data_dir_;
}

}  // namespace pemo::platform

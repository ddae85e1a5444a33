#include "page_checks.hpp"

#include <future>
#include <iostream>
#include <memory>
#include <thread>

#include "webapp/access_list.hpp"
#include "webapp/app_config.hpp"
#include "webapp/embedded_assets.hpp"

namespace pemo::e2e {

using namespace std::chrono_literals;

platform::gtk::GtkHostOptions program_host_options(std::function<void(std::string_view)> on_page_ready) {
  return {
      .identifier = std::string(webapp::kIdentifier),
      .product_name = std::string(webapp::kProductName),
      .check_framework_command =
          [](std::string_view key, std::string_view label) {
            return webapp::check_framework_command(webapp::ipc_access_list(), key, label, true);
          },
      .on_page_ready = std::move(on_page_ready),
      .write_clipboard = {},
      .window_icons = webapp::embedded_icon_list(webapp::embedded_assets()),
  };
}

int PageChecks::summary() const {
  std::cout << passed_ << " passed, " << failed_ << " failed\n";
  return failed_ == 0 ? 0 : 1;
}

void PageChecks::report(bool ok, const std::string& name, const std::string& detail) {
  (ok ? passed_ : failed_)++;
  std::cout << (ok ? "ok - " : "not ok - ") << name << (ok || detail.empty() ? "" : ": " + detail) << std::endl;
}

void PageChecks::pause() { std::this_thread::sleep_for(50ms); }

platform::Result<std::string> PageChecks::eval(const std::string& label, const std::string& body) {
  auto promise = std::make_shared<std::promise<platform::Result<std::string>>>();
  auto future = promise->get_future();
  host_.evaluate_script(label, body, [promise](platform::Result<std::string> r) { promise->set_value(std::move(r)); });
  if (future.wait_for(15s) != std::future_status::ready) return std::unexpected(std::string("no answer from the page"));
  return future.get();
}

void PageChecks::expect_eval(const std::string& name, const std::string& label, const std::string& body,
                             const std::string& expected) {
  auto result = eval(label, body);
  report(result && *result == expected, name, result ? "got " + *result : result.error());
}

}  // namespace pemo::e2e

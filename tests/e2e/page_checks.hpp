// What every desktop test program does while the real host runs: named checks reported one line
// each ("ok - …" / "not ok - …"), waits for a condition with a bound, scripts run in a window's
// page, and closures run on the GTK main thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gtk/gtk_host.hpp"

namespace pemo::e2e {

// The program's own host identity and framework-command rule, with the test's ready callback.
[[nodiscard]] platform::gtk::GtkHostOptions program_host_options(std::function<void(std::string_view)> on_page_ready);

class PageChecks {
 public:
  explicit PageChecks(platform::gtk::GtkHost& host) : host_(host) {}

  // "N passed, N failed"; the exit code of the checks.
  int summary() const;

 protected:
  void report(bool ok, const std::string& name, const std::string& detail = {});

  template <class F>
  bool wait_until(const std::string& name, F done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) {
        report(true, name);
        return true;
      }
      pause();
    }
    report(false, name, "timed out");
    return false;
  }

  // Runs an async function body in the window's page; its result as JSON text.
  platform::Result<std::string> eval(const std::string& label, const std::string& body);
  void expect_eval(const std::string& name, const std::string& label, const std::string& body,
                   const std::string& expected);

  template <class F>
  auto on_main(F f) -> decltype(f()) {
    std::optional<decltype(f())> out;
    host_.call_on_main([&] { out.emplace(f()); });
    if (!out) return std::unexpected(std::string("the host stopped"));
    return std::move(*out);
  }

  platform::gtk::GtkHost& host_;

 private:
  static void pause();

  int passed_ = 0;
  int failed_ = 0;
};

}  // namespace pemo::e2e

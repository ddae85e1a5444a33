// Desktop test of what the host refuses its pages: the real GTK host serves hostile test pages
// (read from tests/e2e/pages, under /test/, in this program only) next to its embedded ones. The pet
// window holds a page whose child frames of every kind try to reach the host; the optimizer window
// holds a page that records every event it receives. Run it through run_desktop.sh.
//
// host_closed --out <folder> --pages <folder of the test pages>     "N passed, N failed" at the end
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "e2e/page_checks.hpp"
#include "e2e/process_tree.hpp"
#include "e2e/smoke_checks.hpp"
#include "webapp/app_config.hpp"
#include "webapp/embedded_assets.hpp"

namespace pemo::e2e {
namespace {

using namespace std::chrono_literals;

struct Args {
  std::filesystem::path out = ".";
  std::filesystem::path pages;
};

// "/test/<name>" for each file of the folder; every other path goes to the embedded table.
platform::AssetResolver with_test_pages(const std::filesystem::path& folder, platform::AssetResolver embedded) {
  std::map<std::string, platform::ServedAsset, std::less<>> pages;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(file.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string name = file.path().filename().string();
    const std::string type = name.ends_with(".html") ? "text/html" : "text/javascript";
    pages["/test/" + name] = platform::ServedAsset{.bytes = bytes.str(), .content_type = type};
  }
  return [pages = std::move(pages), embedded = std::move(embedded)](std::string_view path) {
    if (const auto page = pages.find(path); page != pages.end()) return std::optional(page->second);
    return embedded(path);
  };
}

class ClosedHost : public PageChecks {
 public:
  explicit ClosedHost(platform::gtk::GtkHost& host) : PageChecks(host) {}

  bool command(const platform::PageCall& call, const platform::Responder& respond) {
    if (call.command != "probe") return false;
    {
      const std::lock_guard lock(mutex_);
      probes_.push_back(call.window_label);
    }
    respond(std::string("\"probed\""));
    return true;
  }

  int run_checks() {
    check_first_frame_wait();
    check_frames();
    check_top_frame();
    check_emits();
    check_size_cap();
    check_sandbox();
    check_crash_reloads();
    return summary();
  }

 private:
  std::size_t probe_count() {
    const std::lock_guard lock(mutex_);
    return probes_.size();
  }

  // The hostile page never tells the host of a frame: its window is mapped (so the page runs) but
  // shows nothing until the wait for the first frame ends, and the optimizer's page, hidden at
  // start, loads only then.
  void check_first_frame_wait() {
    const auto awaiting = [&] {
      return host_.shape_mask("pet").value_or(platform::gtk::GtkHost::ShapeMask{}).awaiting_first_frame;
    };
    const auto pet = host_.x_window("pet");
    report(awaiting() && pet && bounding_shape_rectangles(*pet).value_or(-1) == 0,
           "a window whose page has shown no frame is cut to nothing");
    wait_until(
        "the pet page is ready", [&] { return ready_count("pet") > 0; }, 30s);
    if (awaiting()) report(ready_count("optimizer") == 0, "the hidden window's page waits for the pet's first frame");
    wait_until(
        "after the wait the pet window shows its page anyway", [&] { return !awaiting(); }, 15s);
    report(pet && bounding_shape_rectangles(*pet).value_or(0) >= 1, "the pet window's shape is no longer empty");
    wait_until(
        "then the hidden window's page loads", [&] { return ready_count("optimizer") > 0; }, 30s);
  }

  std::string received() { return eval("optimizer", "return window.received.join(',');").value_or("error"); }

  // A srcdoc child never loads (the host refuses its navigation away from the program's origin), so
  // it may not report; the others run their script.
  void check_frames() {
    wait_until(
        "the same-origin, about:blank and sandboxed children have tried their routes",
        [&] {
          const auto text = eval("pet",
                                 "const r = window.frameReports || {}; return Boolean(r['same-origin'] && "
                                 "r['about-blank'] && r['sandboxed']);");
          return text && *text == "true";
        },
        30s);
    std::this_thread::sleep_for(1s);
    for (const char* frame : {"same-origin", "about-blank", "sandboxed", "srcdoc"}) {
      const auto routes = eval("pet", "const r = (window.frameReports || {})['" + std::string(frame) +
                                          "']; return r ? JSON.stringify(r) : 'no report';");
      const std::string text = routes.value_or("error");
      std::cout << "# " << frame << ": " << text << std::endl;
      const bool may_be_silent = std::string_view(frame) == "srcdoc";
      const bool ran = text != "\"no report\"";
      report(routes && (ran || may_be_silent) && text.find("answered") == std::string::npos,
             std::string("the ") + frame + " child reaches no command", text);
    }
    report(probe_count() == 0, "no child frame's call reached the dispatcher", std::to_string(probe_count()));
    report(received() == "\"\"", "no child frame's emit reached the other window", received());
  }

  void check_top_frame() {
    expect_eval("the top frame still runs commands", "pet", "return await window.__PEMO_IPC__.invoke('probe');",
                "\"probed\"");
    report(probe_count() == 1, "the top frame's call reached the dispatcher once");
  }

  void check_emits() {
    expect_eval("a page emitting a back-end event is refused", "pet",
                "try { await window.__PEMO_IPC__.invoke('plugin:event|emit', {event: 'pemo://agent-status', payload: "
                "{}}); return 'sent'; } catch (e) { return e; }",
                "\"a page may emit only pemo://bus, not pemo://agent-status\"");
    expect_eval("the page bus is emitted", "pet",
                "return await window.__PEMO_IPC__.invoke('plugin:event|emit', {event: 'pemo://bus', payload: {type: "
                "'probe'}});",
                "null");
    wait_until("the other window receives the page bus and nothing else",
               [&] { return received() == "\"pemo://bus\""; });
  }

  void check_size_cap() {
    const auto started = std::chrono::steady_clock::now();
    expect_eval("a 9 MiB message is refused", "pet",
                "try { await window.__PEMO_IPC__.invoke('probe', {text: 'x'.repeat(9 * 1024 * 1024)}); return 'sent'; "
                "} catch (e) { return e; }",
                "\"the message is larger than 8 MiB and was not sent\"");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::cout << "# the 9 MiB message was refused after " << ms.count() << " ms" << std::endl;
    report(probe_count() == 1, "the refused message did not reach the dispatcher");
  }

  void check_sandbox() {
    const auto processes = web_processes();
    const bool all_inside = std::ranges::all_of(processes, [](pid_t pid) { return runs_under(pid, "bwrap"); });
    report(!processes.empty() && all_inside, "the web processes run inside bubblewrap",
           std::to_string(processes.size()) + " web processes");
    report(processes.size() == 1, "both windows' pages run in one web process", std::to_string(processes.size()));
  }

  // Each end of the web process is followed by a reload after a pause, three times; the fourth
  // within the minute leaves the pages stopped with a notice.
  void check_crash_reloads() {
    for (int round = 1; round <= 4; ++round) {
      const int before = ready_count("pet");
      const int optimizer_before = ready_count("optimizer");
      const auto processes = web_processes();
      for (const pid_t pid : processes) ::kill(pid, SIGKILL);
      const std::string name = "end " + std::to_string(round) + " of the web process";
      if (round <= 3) {
        // Both pages, as the optimizer's loads after the pet's first frame: an end that came
        // before it had loaded would not count as the optimizer page's.
        wait_until(
            name + " is followed by a reload of both pages",
            [&] { return ready_count("pet") > before && ready_count("optimizer") > optimizer_before; }, 30s);
        continue;
      }
      wait_until(name + " leaves the pages stopped", [&] {
        return host_.page_stopped("pet").value_or(false) && host_.page_stopped("optimizer").value_or(false);
      });
      std::this_thread::sleep_for(3s);
      report(ready_count("pet") == before && web_processes().empty(), "a stopped page is not loaded again");
    }
  }

 public:
  void page_ready(std::string_view label) {
    const std::lock_guard lock(mutex_);
    ++ready_[std::string(label)];
  }

 private:
  int ready_count(const std::string& label) {
    const std::lock_guard lock(mutex_);
    return ready_[label];
  }

  std::mutex mutex_;
  std::vector<std::string> probes_;
  std::map<std::string, int> ready_;
};

Args parse_args(int argc, char** argv) {
  Args args;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--out") args.out = argv[++i];
    if (a == "--pages") args.pages = argv[++i];
  }
  return args;
}

std::vector<platform::WindowSpec> test_windows() {
  auto windows = webapp::window_definitions();
  for (auto& w : windows) w.page = w.label == "pet" ? "test/hostile.html" : "test/listener.html";
  return windows;
}

}  // namespace
}  // namespace pemo::e2e

int main(int argc, char** argv) {
  using namespace pemo;
  const e2e::Args args = e2e::parse_args(argc, argv);
  e2e::ClosedHost* checks = nullptr;
  auto options = e2e::program_host_options([&](std::string_view label) {
    if (checks != nullptr) checks->page_ready(label);
  });
  auto created = platform::gtk::GtkHost::create(std::move(options));
  if (!created) {
    std::cerr << "host_closed: " << created.error() << "\n";
    return 2;
  }
  platform::gtk::GtkHost& host = **created;
  e2e::ClosedHost closed(host);
  checks = &closed;
  host.set_assets(e2e::with_test_pages(args.pages, webapp::make_asset_resolver(webapp::embedded_assets())));
  host.set_handlers(platform::HostHandlers{
      .command = [&](const platform::PageCall& call,
                     platform::Responder respond) { return closed.command(call, respond); },
      .window_event = {},
      .menu = {},
      .tray = {},
      .shortcut = {},
  });
  std::thread scenario;
  auto result = host.run(e2e::test_windows(), [&] { scenario = std::thread([&] { host.exit(closed.run_checks()); }); });
  if (scenario.joinable()) scenario.join();
  if (!result) {
    std::cerr << "host_closed: " << result.error() << "\n";
    return 2;
  }
  return *result;
}

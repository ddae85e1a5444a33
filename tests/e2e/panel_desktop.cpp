// Desktop test of the panel beside the pet: the whole application (the GTK host, the X11 desktop,
// the real command handler) on a virtual display, checked from outside through the X server and
// the data folder. Run it through run_desktop.sh.
//
// panel_desktop --out <folder> --scenario dock       where the pet docks and the panel opens
// panel_desktop --out <folder> --scenario scaled     the pet docked with GDK_SCALE=2 (set by ctest)
// panel_desktop --out <folder> --scenario openbox    under openbox: the bounds file, the focus
//                                                     hand-back and click-through
// panel_desktop --client <report file>               the foreign window used by the openbox checks
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json_parse.hpp"
#include "e2e/page_checks.hpp"
#include "e2e/smoke_checks.hpp"
#include "e2e/test_client.hpp"
#include "platform/linux/gtk_host.hpp"
#include "platform/linux/webkit_scheme.hpp"
#include "platform/process_launcher.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "shell/application.hpp"
#include "shell/commands/command_handler.hpp"
#include "shell/startup.hpp"
#include "webapp/app_config.hpp"
#include "webapp/embedded_assets.hpp"

extern char** environ;

namespace pemo::e2e {
namespace {

using namespace std::chrono_literals;

struct Args {
  std::filesystem::path out = ".";
  std::string scenario;
  std::optional<std::filesystem::path> client_report;
};

Args parse_args(int argc, char** argv) {
  Args args;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--out") args.out = argv[++i];
    if (a == "--scenario") args.scenario = argv[++i];
    if (a == "--client") args.client_report = argv[++i];
  }
  return args;
}

// A process this test starts and stops by its id (never by its name).
class Child {
 public:
  Child(std::vector<std::string> argv, const std::filesystem::path& log) {
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  [[nodiscard]] bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
};

int run_tool(const std::vector<std::string>& argv) {
  std::string line;
  for (const auto& a : argv) line += a + " ";
  return std::system(line.c_str());
}

class PanelChecks : public PageChecks {
 public:
  PanelChecks(platform::gtk::GtkHost& host, Args args) : PageChecks(host), args_(std::move(args)) {}

  void page_ready(std::string_view label) {
    const std::lock_guard lock(mutex_);
    ++ready_[std::string(label)];
  }

  int run_checks() {
    if (!wait_until(
            "both pages signal ready", [&] { return ready("pet") && ready("optimizer"); }, 60s)) {
      return summary();
    }
    if (args_.scenario == "dock") check_dock_and_open();
    if (args_.scenario == "scaled")
      expect_geometry("with GDK_SCALE=2 the pet is 360 x 440 at (848, 312)", "pet", 848, 312, 360, 440);
    if (args_.scenario == "openbox") check_under_window_manager();
    return summary();
  }

 private:
  bool ready(const std::string& label) {
    const std::lock_guard lock(mutex_);
    return ready_[label] > 0;
  }

  std::optional<XWindowState> state_of(const std::string& label) {
    auto xid = host_.x_window(label);
    if (!xid) return std::nullopt;
    auto state = query_x_window(*xid);
    if (!state) return std::nullopt;
    return *state;
  }

  static std::string describe(const std::optional<XWindowState>& s) {
    if (!s) return "no window";
    return std::string(s->viewable ? "shown" : "hidden") + " at (" + std::to_string(s->x) + ", " +
           std::to_string(s->y) + "), " + std::to_string(s->width) + " x " + std::to_string(s->height);
  }

  void expect_geometry(const std::string& name, const std::string& label, int x, int y, int width, int height) {
    const auto matches = [&] {
      const auto s = state_of(label);
      return s && s->viewable && s->x == x && s->y == y && s->width == width && s->height == height;
    };
    if (!wait_until(name, matches)) std::cout << "  " << label << " is " << describe(state_of(label)) << "\n";
  }

  // A page command, as the pages send it; its answer as the page's JSON text.
  platform::Result<std::string> invoke(const std::string& label, const std::string& command,
                                       const std::string& args = "{}") {
    return eval(label, "return JSON.stringify(await window.__PEMO_IPC__.invoke('" + command + "', " + args + "));");
  }

  void expect_invoke(const std::string& label, const std::string& command, const std::string& args = "{}") {
    auto answer = invoke(label, command, args);
    report(answer.has_value(), command + " " + args + " is answered", answer ? "" : answer.error());
  }

  void check_dock_and_open() {
    expect_geometry("the pet docks at (1064, 556), 180 x 220", "pet", 1064, 556, 180, 220);
    expect_invoke("pet", "toggle_optimizer_window");
    const auto placed = [&] {
      const auto s = state_of("optimizer");
      return s && s->viewable && s->x == 640 && s->width == 412 && s->y + s->height == 784;
    };
    if (!wait_until("the panel opens at x 640, 412 wide, its bottom at 784", placed)) {
      std::cout << "  the panel is " << describe(state_of("optimizer")) << "\n";
    }
  }

  void check_under_window_manager() {
    const std::filesystem::path report = args_.out / "client.txt";
    Child client({"/proc/self/exe", "--client", report.string()}, args_.out / "client.log");
    unsigned long client_window = 0;
    if (!wait_until("the client window is mapped", [&] { return (client_window = read_client_window(report)) != 0; })) {
      return;
    }
    (void)run_tool({"xdotool", "windowactivate", "--sync", std::to_string(client_window)});
    if (!wait_until("the client window is active", [&] { return active_x_window().value_or(0) == client_window; })) {
      return;
    }
    check_focus_returns(client_window);
    check_program_placements_are_not_saved();
    check_user_move_is_saved();
    check_click_through(report);
  }

  static unsigned long read_client_window(const std::filesystem::path& report) {
    std::ifstream in(report);
    std::string word;
    unsigned long id = 0;
    if (in >> word >> id && word == "window") return id;
    return 0;
  }

  static int presses_at(const std::filesystem::path& report, int x, int y) {
    std::ifstream in(report);
    std::string line;
    int count = 0;
    const std::string wanted = "press " + std::to_string(x) + " " + std::to_string(y);
    while (std::getline(in, line)) count += line == wanted ? 1 : 0;
    return count;
  }

  void check_focus_returns(unsigned long client_window) {
    expect_invoke("pet", "toggle_optimizer_window");
    // The panel's X window exists once it has been shown.
    const auto panel = host_.x_window("optimizer").value_or(0);
    report(panel != 0, "the panel has an X window once opened");
    wait_until("the panel opened by a page command is active",
               [&] { return panel != 0 && active_x_window().value_or(0) == panel; });
    // The window manager would fall back to the client by itself once the focused panel goes, so
    // the request the program sends is what shows it handed the focus back.
    ActivationRequests requests;
    expect_invoke("optimizer", "dismiss_optimizer_and_restore_focus");
    wait_until("closing the panel asks the window manager to activate the client",
               [&] { return requests.count_for(client_window) == 1; });
    wait_until("after the panel closes the client is active again",
               [&] { return active_x_window().value_or(0) == client_window; });
    wait_until("the panel is hidden", [&] { return !state_of("optimizer").value_or(XWindowState{}).viewable; });
  }

  std::filesystem::path bounds_file() const {
    return host_.app_data_dir().value_or(args_.out) / "optimizer_bounds.json";
  }

  // Each fit moves and resizes the panel (its bottom stays); the window manager's configure events
  // for them must not count as the user's.
  void check_program_placements_are_not_saved() {
    report(!std::filesystem::exists(bounds_file()), "no bounds file before the panel is placed");
    expect_invoke("pet", "toggle_optimizer_window", R"({"forceOpen":true})");
    wait_until("the panel is shown again", [&] { return state_of("optimizer").value_or(XWindowState{}).viewable; });
    int placed = 0;
    for (int i = 0; i < 20; ++i) {
      const int height = i % 2 == 0 ? 440 : 300;
      if (!invoke("optimizer", "fit_optimizer_height", "{\"height\":" + std::to_string(height) + "}")) continue;
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      while (std::chrono::steady_clock::now() < deadline) {
        const auto s = state_of("optimizer");
        if (s && s->height == height && s->y + s->height == 784) {
          ++placed;
          break;
        }
        std::this_thread::sleep_for(20ms);
      }
    }
    report(placed == 20, "twenty program placements reach the window", std::to_string(placed) + " did");
    std::this_thread::sleep_for(1s);
    report(!std::filesystem::exists(bounds_file()), "twenty program placements write no bounds file");
  }

  void check_user_move_is_saved() {
    const auto panel = host_.x_window("optimizer").value_or(0);
    const bool absent_before = !std::filesystem::exists(bounds_file());
    (void)run_tool({"xdotool", "windowmove", std::to_string(panel), "200", "150"});
    expect_geometry("xdotool moves the panel to (200, 150)", "optimizer", 200, 150, 412, 300);
    const bool written = wait_until(
        "the user's move writes the bounds file", [&] { return std::filesystem::exists(bounds_file()); }, 20s);
    report(absent_before, "the bounds file did not exist when the user moved the panel");
    if (!written) return;
    std::ifstream in(bounds_file());
    std::stringstream text;
    text << in.rdbuf();
    auto value = core::json::parse(text.str());
    report(value && value->is_object() && value->value("logicalX", -1.0) == 200.0 &&
               value->value("logicalY", -1.0) == 150.0 && value->value("logicalW", -1.0) == 412.0 &&
               value->value("customized", false),
           "the bounds file holds the moved panel, customised", text.str());
  }

  // The pet is kept above the client; a click on the fox reaches the client only with
  // click-through on. A second click off the pet, on the client itself, tells when the first one
  // would have arrived (the server delivers them in order).
  void check_click_through(const std::filesystem::path& report_file) {
    expect_invoke("optimizer", "dismiss_optimizer_and_restore_focus");
    const int x = 1064 + 90;
    const int y = 556 + 110;
    const int aside_x = 40;
    const int aside_y = 700;
    click(x, y);
    click(aside_x, aside_y);
    if (wait_until("a click beside the pet reaches the client",
                   [&] { return presses_at(report_file, aside_x, aside_y) == 1; })) {
      report(presses_at(report_file, x, y) == 0, "with click-through off the pet takes the click");
    }
    expect_invoke("pet", "set_pet_click_through", R"({"ignore":true})");
    click(x, y);
    wait_until("with click-through on the click reaches the client below",
               [&] { return presses_at(report_file, x, y) == 1; });
  }

  static void click(int x, int y) {
    (void)run_tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }

  Args args_;
  std::mutex mutex_;
  std::map<std::string, int> ready_;
};

// Starts openbox for the openbox scenario and waits until it manages the screen.
std::unique_ptr<Child> start_window_manager(const Args& args) {
  if (args.scenario != "openbox") return nullptr;
  auto openbox = std::make_unique<Child>(std::vector<std::string>{"openbox", "--sm-disable"}, args.out / "openbox.log");
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (openbox->started() && std::chrono::steady_clock::now() < deadline) {
    if (window_manager_running()) return openbox;
    std::this_thread::sleep_for(50ms);
  }
  std::cerr << "panel_desktop: openbox did not start\n";
  return nullptr;
}

int run_application(const Args& args, std::span<const std::string_view> argv) {
  PanelChecks* checks_ptr = nullptr;
  auto created = platform::gtk::GtkHost::create(program_host_options([&](std::string_view label) {
    if (checks_ptr != nullptr) checks_ptr->page_ready(label);
  }));
  if (!created) {
    std::cerr << "panel_desktop: " << created.error() << "\n";
    return 2;
  }
  platform::gtk::GtkHost& host = **created;
  auto desktop = platform::x11::X11Desktop::connect();
  if (!desktop) {
    std::cerr << "panel_desktop: " << desktop.error() << "\n";
    return 2;
  }
  PanelChecks checks(host, args);
  checks_ptr = &checks;  // pages load only once the application runs the host's loop
  platform::SpawnProcessLauncher launcher;
  shell::Application application(
      {
          .host = host,
          .desktop = desktop->get(),
          .build_configuration =
              [] {
                return std::expected<shell::AppConfiguration, std::string>(shell::AppConfiguration{
                    webapp::window_definitions(), webapp::make_asset_resolver(webapp::embedded_assets())});
              },
          .make_command_handler = [](shell::App& app) { return shell::commands::make_command_handler(app); },
          .runtime = nullptr,
          .audio_device = nullptr,
          .audio_sender = std::nullopt,
          .secrets = nullptr,
          .agent_bridge_port = std::nullopt,
          .own_origins = {std::string(platform::gtk::kAppOrigin)},
          .releases = {},
          .launcher = launcher,
      },
      argv);
  std::atomic<int> code{1};
  std::thread scenario([&] {
    code = checks.run_checks();
    host.exit(code);
  });
  (void)application.run();
  scenario.join();
  application.stop();
  return code;
}

}  // namespace
}  // namespace pemo::e2e

int main(int argc, char** argv) {
  using namespace pemo;
  const e2e::Args args = e2e::parse_args(argc, argv);
  if (args.client_report) return e2e::run_test_client(*args.client_report);
  if (auto env = shell::prepare_environment(); !env) {
    std::cerr << "panel_desktop: " << env.error() << "\n";
    return 2;
  }
  const auto window_manager = e2e::start_window_manager(args);
  if (args.scenario == "openbox" && !window_manager) return 2;
  std::vector<std::string_view> argv_views(argv, argv + argc);
  argv_views.emplace_back("--autostart");  // as at login: no first-run panel among the checks' own
  return e2e::run_application(args, argv_views);
}

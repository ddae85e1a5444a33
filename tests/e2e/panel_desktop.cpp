// Desktop test of the panel beside the pet: the whole application (the GTK host, the X11 desktop,
// the real command handler) on a virtual display, checked from outside through the X server and
// the data folder. Run it through run_desktop.sh.
//
// panel_desktop --out <folder> --scenario dock       where the pet docks and the panel opens
// panel_desktop --out <folder> --scenario scaled     the pet docked with GDK_SCALE=2 (set by ctest)
// panel_desktop --out <folder> --scenario openbox    under openbox: the bounds file, the focus
//                                                     hand-back and click-through
// panel_desktop --out <folder> --scenario shell      the tray through a stand-in panel's D-Bus
//                                                     services, Alt+S pressed on the keyboard (taken by
//                                                     another program at start), the release page handed
//                                                     to the user's browser, quit from the tray
// panel_desktop --out <folder> --scenario tray       an XEmbed tray (trayer) without a watcher: clicks
//                                                     on the icon; both windows' _NET_WM_ICON
// panel_desktop --out <folder> --scenario alt_s_latency  prints Alt+S to panel shown, 50 times (bench/)
// panel_desktop --out <folder> --scenario pet        the pet's bubble after an agent report and an
//                                                     Alt-click, saved as screenshots
// panel_desktop --out <folder> --scenario probe      under openbox with GTK's accessibility bridge on:
//                                                     the loop's focus probe finds a GTK form's entry
//                                                     while the program's own windows still answer
// panel_desktop --out <folder> --scenario magic      under openbox with GTK's accessibility bridge on:
//                                                     a cast writes a loopback model's answer into a
//                                                     GTK form's entry; the undo puts its text back;
//                                                     a Chromium started before the program is
//                                                     copied by Ctrl+A/Ctrl+C; an xterm gets no key
// panel_desktop --out <folder> --scenario window     under openbox, the optimizer window by the mouse:
//                                                     its south-east grip resizes it (never below its
//                                                     smallest size), its header moves it, its close
//                                                     button hands the focus back
// panel_desktop --out <folder> --scenario rest       under openbox: the panel's corners stay clear
//                                                     through typing and hovering; closed again, its
//                                                     page does no work and the pet rests; a still
//                                                     pet is neither drawn nor rendered again
// panel_desktop --out <folder> --scenario fit        the optimizer window's views (guide, panel,
//                                                     settings, both languages) fit it: nothing
//                                                     scrolls sideways, a sideways wheel changes no
//                                                     pixel; its shadow fades out inside the window
// panel_desktop --client <report file>               the foreign window used by the openbox checks
// panel_desktop --watcher | --key-holder <report>    the stand-in panel's watcher; a program holding Alt+S
// panel_desktop --url-handler <report> <url>...      the stand-in browser
#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json_parse.hpp"
#include "e2e/accessibility_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/page_checks.hpp"
#include "e2e/panel_fit_probes.hpp"
#include "e2e/smoke_checks.hpp"
#include "e2e/status_notifier.hpp"
#include "e2e/test_client.hpp"
#include "magic/cast_texts.hpp"
#include "platform/atspi/atspi_accessibility.hpp"
#include "platform/gtk/gtk_host.hpp"
#include "platform/gtk/software_rendering.hpp"
#include "platform/gtk/webkit_scheme.hpp"
#include "platform/process_launcher.hpp"
#include "platform/x11/x11_clipboard_owner.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "platform/x11/x11_selection_desktop.hpp"
#include "sensing/accessibility_worker.hpp"
#include "sensing/raw_input_decoder.hpp"
#include "shell/application.hpp"
#include "shell/commands/command_handler.hpp"
#include "shell/startup.hpp"
#include "support/mock_http_server.hpp"
#include "webapp/app_config.hpp"
#include "webapp/embedded_assets.hpp"

extern char** environ;

namespace pemo::e2e {
namespace {

using namespace std::chrono_literals;

// As in the program, the raw-input counters and their decoder outlive the desktop's watcher
// threads, which run until the process ends.
platform::RawInputCounters raw_input_counters;
sensing::RawInputDecoder raw_input{raw_input_counters};

struct Args {
  std::filesystem::path out = ".";
  std::string scenario;
  std::optional<std::filesystem::path> client_report;
  std::optional<std::filesystem::path> watcher_report;
  std::optional<std::filesystem::path> key_holder_report;
};

Args parse_args(int argc, char** argv) {
  Args args;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--out") args.out = argv[++i];
    if (a == "--scenario") args.scenario = argv[++i];
    if (a == "--client") args.client_report = argv[++i];
    if (a == "--watcher") args.watcher_report = argv[++i];
    if (a == "--key-holder") args.key_holder_report = argv[++i];
  }
  return args;
}

// The focus probe the program's loop asks, with every answer kept for the checks.
class RecordedFocusProbe final : public sensing::FocusProbe {
 public:
  using Answer = std::pair<sensing::FocusProbeRequest, sensing::FocusProbeResult>;
  explicit RecordedFocusProbe(sensing::FocusProbe& inner) : inner_(inner) {}
  [[nodiscard]] bool set_focused_value(std::uint32_t pid, std::string_view text, std::uint64_t wait_ms) override {
    return inner_.set_focused_value(pid, text, wait_ms);
  }
  void wake_accessibility(std::uint32_t pid) override { inner_.wake_accessibility(pid); }
  void wake_desktop_accessibility() override { inner_.wake_desktop_accessibility(); }
  [[nodiscard]] std::vector<Answer> answers() const {
    const std::lock_guard lock(mutex_);
    return answers_;
  }

 protected:
  [[nodiscard]] sensing::FocusProbeResult answer(const sensing::FocusProbeRequest& request) override {
    auto result = inner_.request_focus_probe(request);
    const std::lock_guard lock(mutex_);
    answers_.emplace_back(request, result);
    return result;
  }

 private:
  sensing::FocusProbe& inner_;
  mutable std::mutex mutex_;
  std::vector<Answer> answers_;
};

// Which threads GTK's accessibility bridge in this process serves the program's windows from: the
// window accessibles' name getter, wrapped (installed on the main thread).
namespace bridge_threads {
pthread_t main_thread;
const gchar* (*original_get_name)(AtkObject*) = nullptr;
std::atomic<int> calls{0};
std::atomic<int> calls_off_main{0};

const gchar* recorded_get_name(AtkObject* accessible) {
  ++calls;
  if (pthread_equal(pthread_self(), main_thread) == 0) ++calls_off_main;
  return original_get_name(accessible);
}

bool watch() {
  main_thread = pthread_self();
  GList* windows = gtk_window_list_toplevels();
  if (windows == nullptr) return false;
  AtkObjectClass* window_class = ATK_OBJECT_GET_CLASS(gtk_widget_get_accessible(GTK_WIDGET(windows->data)));
  g_list_free(windows);
  if (original_get_name == nullptr) original_get_name = window_class->get_name;
  window_class->get_name = recorded_get_name;
  return true;
}
}  // namespace bridge_threads

// One of the fresh user's folders (run_desktop.sh runs every scenario as one).
std::filesystem::path user_folder(const char* variable) {
  const char* path = std::getenv(variable);
  return path != nullptr ? std::filesystem::path(path) : std::filesystem::path();
}

// Debian's Chromium on a page whose textarea has the focus, in a profile of its own in `folder`.
std::vector<std::string> cast_page_browser(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "page.html") << "<!doctype html><title>cast page</title>"
                                         "<textarea autofocus cols=40 rows=4>chromium text</textarea>";
  std::vector<std::string> argv = {"chromium",       "--no-sandbox",
                                   "--no-first-run", "--no-default-browser-check",
                                   "--disable-gpu",  "--user-data-dir=" + (folder / "profile").string()};
  argv.push_back("file://" + (folder / "page.html").string());
  return argv;
}

int run_tool(const std::vector<std::string>& argv) {
  std::string line;
  for (const auto& a : argv) line += a + " ";
  return std::system(line.c_str());
}

// What a scenario has running before the program starts: the shell scenario's panel watcher and a
// program holding Alt+S (with a browser registered as the https handler in this session's
// folders); the magic scenario's Chromium, started before the program switched the desktop's
// accessibility on.
struct StandIns {
  std::unique_ptr<Child> watcher;
  std::unique_ptr<Child> key_holder;
  std::unique_ptr<Child> early_browser;
};

class PanelChecks : public PageChecks {
 public:
  PanelChecks(platform::gtk::GtkHost& host, Args args, std::function<std::optional<std::uint16_t>()> bridge_port)
      : PageChecks(host), args_(std::move(args)), bridge_port_(std::move(bridge_port)) {}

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
    if (args_.scenario == "shell") check_tray_shortcuts_and_browser();
    if (args_.scenario == "tray") check_xembed_tray();
    if (args_.scenario == "alt_s_latency") measure_alt_s_to_panel();
    if (args_.scenario == "pet") check_pet_bubbles();
    if (args_.scenario == "probe") check_focus_probe();
    if (args_.scenario == "magic") check_magic_in_place();
    if (args_.scenario == "window") check_window_by_mouse();
    if (args_.scenario == "rest") check_hidden_panel_rests();
    if (args_.scenario == "fit") check_panel_fits_its_window();
    return summary();
  }

  // The probe the program asks in the probe and magic scenarios.
  void watch_focus_probe(RecordedFocusProbe* probe) { focus_probe_ = probe; }

  // What the scenario started before the program; ended with the checks.
  void take_helpers(StandIns helpers) {
    watcher_ = std::move(helpers.watcher);
    key_holder_ = std::move(helpers.key_holder);
    early_browser_ = std::move(helpers.early_browser);
  }
  // Whether the program is to end itself (quit from the tray) rather than be ended by the checks.
  [[nodiscard]] bool ends_itself() const { return ends_itself_; }
  // Called once the program's loop has returned.
  void program_ended() { program_ended_ = true; }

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

  // The foreign application the checks under openbox hand the focus back to, started and made the
  // active window; its window id (0 when it did not come up).
  unsigned long start_active_client(std::unique_ptr<Child>& client) {
    const std::filesystem::path report = args_.out / "client.txt";
    client = std::make_unique<Child>(std::vector<std::string>{"/proc/self/exe", "--client", report.string()},
                                     args_.out / "client.log");
    unsigned long client_window = 0;
    if (!wait_until("the client window is mapped", [&] { return (client_window = read_client_window(report)) != 0; })) {
      return 0;
    }
    (void)run_tool({"xdotool", "windowactivate", "--sync", std::to_string(client_window)});
    if (!wait_until("the client window is active", [&] { return active_x_window().value_or(0) == client_window; })) {
      return 0;
    }
    return client_window;
  }

  void check_under_window_manager() {
    const std::filesystem::path report = args_.out / "client.txt";
    std::unique_ptr<Child> client;
    const unsigned long client_window = start_active_client(client);
    if (client_window == 0) return;
    check_pet_style_under_window_manager();
    check_focus_returns(client_window);
    check_program_placements_are_not_saved();
    check_user_move_is_saved();
    check_click_through(report, client_window);
  }

  // What the pet asks of the window manager, read back from the server once openbox has managed it.
  void check_pet_style_under_window_manager() {
    const auto pet = state_of("pet");
    if (!pet) return report(false, "the pet's window state can be read");
    const auto has = [](const std::vector<std::string>& atoms, std::string_view atom) {
      return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
    };
    std::string types;
    for (const auto& t : pet->window_type) types += t + " ";
    report(has(pet->window_type, "_NET_WM_WINDOW_TYPE_UTILITY"), "the pet is a utility window", types);
    for (const std::string_view state :
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
      report(has(pet->net_wm_state, state), "openbox keeps the pet's " + std::string(state));
    }
    report(!pet->accepts_input, "the pet asks for no keyboard focus");
    report(pet->frame_extents == std::vector<long>{0, 0, 0, 0}, "openbox draws no frame around the pet");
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
    RootClientMessages requests("_NET_ACTIVE_WINDOW", 2);  // a pager's activation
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

  // Two frames of the page: work it had queued before (a render and what it sends) is done.
  void expect_frames_drawn(const std::string& name, const std::string& label) {
    expect_eval(name, label,
                "await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))); return true;",
                "true");
  }

  // Each fit moves and resizes the panel (its bottom stays); the window manager's configure events
  // for them must not count as the user's.
  void check_program_placements_are_not_saved() {
    report(!std::filesystem::exists(bounds_file()), "no bounds file before the panel is placed");
    expect_invoke("pet", "toggle_optimizer_window", R"({"forceOpen":true})");
    wait_until("the panel is shown again", [&] { return state_of("optimizer").value_or(XWindowState{}).viewable; });
    // The page answers the opening with a fit of its own, which rightly wins over any placement
    // asked before it: the placements start once the page has drawn past the opening.
    expect_frames_drawn("the optimizer page draws its opening", "optimizer");
    int placed = 0;
    for (int i = 0; i < 20; ++i) {
      const int height = i % 2 == 0 ? 440 : 300;
      if (!invoke("optimizer", "fit_optimizer_height", "{\"height\":" + std::to_string(height) + "}")) continue;
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      bool reached = false;
      while (!reached && std::chrono::steady_clock::now() < deadline) {
        const auto s = state_of("optimizer");
        reached = s && s->height == height && s->y + s->height == 784;
        if (!reached) std::this_thread::sleep_for(20ms);
      }
      if (!reached) {
        std::cout << "  placement " << i + 1 << " (" << height << " high) left the panel "
                  << describe(state_of("optimizer")) << "\n";
      }
      placed += reached ? 1 : 0;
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
  void check_click_through(const std::filesystem::path& report_file, unsigned long client_window) {
    expect_invoke("optimizer", "dismiss_optimizer_and_restore_focus");
    wait_until("the client is active before the clicks",
               [&] { return active_x_window().value_or(0) == client_window; });
    const int x = 1064 + 90;
    const int y = 556 + 110;
    const int aside_x = 40;
    const int aside_y = 700;
    RootPropertyChanges activations("_NET_ACTIVE_WINDOW");
    // The middle button: a left click on the fox opens the panel, which rightly takes the focus;
    // what is checked here is that pressing the pet gives the pet none.
    click(x, y, 2);
    click(aside_x, aside_y);
    if (wait_until("a click beside the pet reaches the client",
                   [&] { return presses_at(report_file, aside_x, aside_y) == 1; })) {
      report(presses_at(report_file, x, y) == 0, "with click-through off the pet takes the click");
      report(activations.count() == 0, "a press on the pet leaves _NET_ACTIVE_WINDOW unchanged",
             std::to_string(activations.count()) + " writes");
    }
    expect_invoke("pet", "set_pet_click_through", R"({"ignore":true})");
    const auto pet = host_.x_window("pet").value_or(0);
    wait_until("with click-through on the pet and its frame take no input", [&] {
      return input_shape_rectangles(pet).value_or(-1) == 0 &&
             input_shape_rectangles(top_level_of(pet).value_or(0)).value_or(-1) == 0;
    });
    click(x, y);
    wait_until("with click-through on the click reaches the client below",
               [&] { return presses_at(report_file, x, y) == 1; });
  }

  static void click(int x, int y, int button = 1) {
    (void)run_tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
  }

  // --- the window scenario ---
  // The optimizer window has no frame: the page's grips and header do what a frame would, through
  // the program's commands and the window manager. Each drag is the mouse on the X server, as a
  // user's; the scenario waits for the window to arrive, never for a time.

  void check_window_by_mouse() {
    std::unique_ptr<Child> client;
    const unsigned long client_window = start_active_client(client);
    if (client_window == 0) return;
    expect_invoke("pet", "toggle_optimizer_window");
    unsigned long panel = 0;
    if (!wait_until("the optimizer window opens active", [&] {
          panel = host_.x_window("optimizer").value_or(0);
          return panel != 0 && panel_shown() && active_x_window().value_or(0) == panel;
        })) {
      return;
    }
    // On software GL the page's first show takes seconds to set up its drawing, and a press that
    // comes before its first frame is not the page's: wait for two of its frames.
    expect_frames_drawn("the optimizer page draws its frames", "optimizer");
    // The header first: the grip's press after a move is the one a page can mistake.
    check_header_drag_moves(panel);
    check_grip_drag_resizes();
    check_first_key_after_a_click(client_window);
    check_close_button_returns_focus(client_window);
  }

  // With another application in front, a click into the panel's prompt box and typing at once, as
  // a person does: the first key reaches the box with the rest.
  void check_first_key_after_a_click(unsigned long client_window) {
    // A first run opens the guide over the prompt box: skipped, as a user may.
    expect_eval("the guide is skipped and the prompt box shows", "optimizer",
                "document.querySelector('.pemo-onboarding-skip')?.click();"
                " for (let i = 0; i < 100 && !document.querySelector('.pemo-input-card textarea'); i++)"
                "   await new Promise((next) => setTimeout(next, 50));"
                " return document.querySelector('.pemo-input-card textarea') !== null;",
                "true");
    (void)run_tool({"xdotool", "windowactivate", std::to_string(client_window)});
    if (!wait_until("the client is the active window", [&] { return active_x_window().value_or(0) == client_window; }))
      return;
    const auto box = screen_point_of(".pemo-input-card textarea");
    if (!box) return;
    const std::string typed = "plan a 3 day trip";
    move_mouse_to(*box);
    mouse({"click", "1", "type", "--delay", "30", "'" + typed + "'"});  // one shell word
    const auto value = [&] {
      return eval("optimizer", "return document.querySelector('.pemo-input-card textarea').value;").value_or("");
    };
    if (!wait_until("the panel's box receives every key typed right after the click",
                    [&] { return value() == "\"" + typed + "\""; }))
      std::cout << "  the box holds " << value() << "\n";
  }

  using ScreenPoint = std::pair<int, int>;

  // The middle of an element of the optimizer's page, on the screen.
  std::optional<ScreenPoint> screen_point_of(const std::string& selector) {
    const auto window = state_of("optimizer");
    auto box = eval("optimizer", "const r = document.querySelector('" + selector +
                                     "')?.getBoundingClientRect();"
                                     " return r ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]"
                                     " : null;");
    auto value = box ? core::json::parse(*box) : std::unexpected(box.error());
    if (!window || !value || !value->is_array() || value->size() != 2) {
      report(false, "the optimizer page shows " + selector, box ? *box : box.error());
      return std::nullopt;
    }
    return ScreenPoint{window->x + (*value)[0].get<int>(), window->y + (*value)[1].get<int>()};
  }

  static void mouse(const std::vector<std::string>& steps) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), steps.begin(), steps.end());
    (void)run_tool(argv);
  }

  static void move_mouse_to(ScreenPoint p) { mouse({"mousemove", std::to_string(p.first), std::to_string(p.second)}); }

  // Holds the left button from `from` to `to`, in a few steps as a hand would, until the window
  // shows `arrived`; then lets go there. A step may reach the page before whoever follows the
  // drag does, so while waiting the pointer is nudged (a motion to `to` arrives again).
  bool drag(
      const std::string& name, ScreenPoint from, ScreenPoint to,
      const std::function<bool(const XWindowState&)>& arrived, const std::function<void()>& after_press = [] {}) {
    move_mouse_to(from);
    mouse({"mousedown", "1"});
    after_press();
    for (const double part : {0.25, 0.5, 0.75}) {
      move_mouse_to({from.first + static_cast<int>((to.first - from.first) * part),
                     from.second + static_cast<int>((to.second - from.second) * part)});
    }
    const bool ok = wait_until(name, [&] {
      move_mouse_to({to.first + 1, to.second + 1});
      move_mouse_to(to);
      const auto s = state_of("optimizer");
      return s && arrived(*s);
    });
    mouse({"mouseup", "1"});
    if (!ok) std::cout << "  the optimizer window is " << describe(state_of("optimizer")) << "\n";
    return ok;
  }

  // The header's title moves the window with the pointer, through the window manager's move.
  void check_header_drag_moves(unsigned long panel) {
    const auto before = state_of("optimizer");
    const auto title = screen_point_of(".pemo-header h1");
    if (!before || !title) return;
    const ScreenPoint to{title->first - 300, title->second - 250};
    RootClientMessages moves("_NET_WM_MOVERESIZE");
    const auto moved = [&](const XWindowState& s) {
      return s.x == before->x - 300 && s.y == before->y - 250 && s.width == before->width && s.height == before->height;
    };
    // The window manager starts from where the press was: the first step waits for its request.
    drag("dragging the header by (-300, -250) moves the window by as much, its size kept", *title, to, moved, [&] {
      wait_until("pressing the header asks the window manager to move the window",
                 [&] { return moves.count_for(panel) == 1; });
    });
    const auto after = state_of("optimizer");
    report(after && moved(*after), "the window stays where the header was let go", describe(after));
  }

  // The south-east grip: the top-left corner stays, the width and height follow the pointer;
  // dragged far inward the window stops at its smallest size.
  void check_grip_drag_resizes() {
    const auto before = state_of("optimizer");
    const auto grip = screen_point_of(".pemo-resize-zone.is-se");
    if (!before || !grip) return;
    const auto sized = [&](int width, int height) {
      return [=](const XWindowState& s) {
        return s.x == before->x && s.y == before->y && s.width == width && s.height == height;
      };
    };
    const int wider = before->width + 90;
    const int taller = before->height + 70;
    if (!drag("the south-east grip dragged by (+90, +70) makes the window " + std::to_string(wider) + " x " +
                  std::to_string(taller) + ", its corner kept",
              *grip, {grip->first + 90, grip->second + 70}, sized(wider, taller))) {
      return;
    }
    const auto corner = screen_point_of(".pemo-resize-zone.is-se");
    if (!corner) return;
    int narrowest = wider;
    int lowest = taller;
    const auto smallest = sized(340, 280);
    drag("dragged far inward the grip stops the window at 340 x 280", *corner, {before->x + 5, before->y + 5},
         [&](const XWindowState& s) {
           narrowest = std::min(narrowest, s.width);
           lowest = std::min(lowest, s.height);
           return smallest(s);
         });
    const auto after = state_of("optimizer");
    report(after && smallest(*after), "after the drag the window stays 340 x 280", describe(after));
    report(narrowest >= 340 && lowest >= 280, "during the drag the window is never below 340 x 280",
           std::to_string(narrowest) + " x " + std::to_string(lowest) + " seen");
  }

  // The close button in the header: the window goes and the application the user came from has
  // the keyboard again.
  void check_close_button_returns_focus(unsigned long client_window) {
    const auto close = screen_point_of(".pemo-header-actions > button:last-child");
    if (!close) return;
    RootClientMessages requests("_NET_ACTIVE_WINDOW", 2);  // a pager's activation
    move_mouse_to(*close);
    mouse({"click", "1"});
    wait_until("the close button hides the optimizer window", [&] { return !panel_shown(); });
    wait_until("and asks the window manager to activate the application that had the focus",
               [&] { return requests.count_for(client_window) == 1; });
    wait_until("which is the active window again", [&] { return active_x_window().value_or(0) == client_window; });
  }

  // --- the probe scenario ---
  // A GTK form comes to the front with its entry focused: the loop's probe answers the entry where
  // GTK placed it, and its text; the program's own windows still answer an assistive tool (GTK's
  // bridge in this process keeps serving them) and its pages still answer their calls.
  void check_focus_probe() {
    const auto report_file = args_.out / "entry.txt";
    const Child form({PEMO_A11Y_FORM_APP, "entry", report_file.string()}, args_.out / "form.log");
    std::array<int, 4> entry{};  // x y width height
    if (!wait_until("the form shows its entry", [&] {
          std::ifstream in(report_file);
          return static_cast<bool>(in >> entry[0] >> entry[1] >> entry[2] >> entry[3]);
        })) {
      return;
    }
    const auto form_pid = static_cast<std::uint32_t>(form.pid());
    const auto on_entry = [&](const sensing::FocusProbeResult& r) {
      return r.input_found && std::abs(r.left - entry[0]) <= 2 && std::abs(r.top - entry[1]) <= 2 &&
             std::abs(r.right - (entry[0] + entry[2])) <= 2 && std::abs(r.bottom - (entry[1] + entry[3])) <= 2;
    };
    const auto answered = [&](const std::function<bool(const sensing::FocusProbeResult&)>& wanted) {
      const auto answers = focus_probe_->answers();
      return std::ranges::any_of(answers, [&](const auto& a) { return a.first.pid == form_pid && wanted(a.second); });
    };
    wait_until(
        "the loop's probe finds the form's entry within 2 px of where GTK placed it",
        [&] { return answered(on_entry); }, 30s);
    wait_until(
        "the loop's probe reads the entry's text",
        [&] { return answered([&](const auto& r) { return on_entry(r) && r.text == "entry text"; }); }, 30s);
    if (!on_main([]() -> platform::Result<bool> { return bridge_threads::watch(); }).value_or(false)) {
      return report(false, "the program's windows have accessibles to watch");
    }
    const auto own = accessible_window_names(static_cast<std::uint32_t>(getpid()));
    std::string names;
    for (const auto& n : own.value_or(std::vector<std::string>{})) names += "\"" + n + "\" ";
    report(own && !own->empty() && std::ranges::none_of(*own, [](const auto& n) { return n.empty(); }),
           "the program's own windows answer an assistive tool, each with its name", own ? names : own.error());
    report(bridge_threads::calls > 0 && bridge_threads::calls_off_main == 0,
           "GTK's bridge answers for them on the main thread only",
           std::to_string(bridge_threads::calls_off_main.load()) + " of " +
               std::to_string(bridge_threads::calls.load()) + " answers off it");
    expect_invoke("pet", "get_perch_settings");
  }

  // --- the magic scenario ---
  // Consent given and a loopback model configured, a GTK form comes to the front with its entry
  // focused; a cast asks the model and writes the answer into the entry through AT-SPI, and
  // Ctrl+Z pressed in the form writes the entry's text back the same way. The cast is started by Alt+E held as a person
  // holds it: while the key is grabbed the form has no focus, so the cast reads it once it is let go.
  void check_magic_in_place() {
    test::MockHttpServer model;
    const std::string answer = "Summarise the entry text in one line.";
    model.push(test::ScriptedReply::text(
        200, "text/event-stream",
        R"(data: {"choices":[{"delta":{"content":")" + answer + "\"}}]}\n\ndata: [DONE]\n\n"));
    expect_invoke("pet", "save_user_preferences",
                  R"({preferences: {schemaVersion: 2, magicOptimize: {consentGranted: true, )"
                  R"(defaultRole: "general_structurer"}, clientProfile: {modelSettings: {providerMode: "custom", )"
                  R"(customBaseUrl: ")" +
                      model.base_url() + R"(/v1", customModelName: "mock-model"}}}})");
    const Child form({PEMO_A11Y_FORM_APP, "entry", (args_.out / "entry.txt").string()}, args_.out / "form.log");
    const auto form_pid = static_cast<std::uint32_t>(form.pid());
    const auto form_request = [&] { return last_probe_request(form_pid); };
    const auto entry_text = [&] { return probed_text(form_pid); };
    if (!wait_until(
            "the program's probe reads the form's entry", [&] { return entry_text() == "entry text"; }, 30s))
      return;
    // The cast works on the window in front.
    const auto form_window = static_cast<unsigned long>(form_request().value_or(sensing::FocusProbeRequest{}).window);
    if (!wait_until("the form is the active window", [&] { return active_x_window().value_or(0) == form_window; }))
      return;
    hold_alt_e("over the form");
    // The optimizer's states seen on the way, to tell why the model was not asked.
    std::vector<std::string> states;
    const auto asked = [&] {
      auto state = answer_of("pet", "get_magic_state", "{}");
      if (states.empty() || states.back() != state) states.push_back(std::move(state));
      return model.requests().size() == 1;
    };
    if (!wait_until("the entry's text is sent to the model once", asked, 20s)) {
      for (const auto& state : states) std::cout << "  the optimizer's state: " << state << "\n";
    }
    wait_until(
        "the model's answer is written into the entry", [&] { return entry_text() == answer; }, 20s);
    // The success bubble promises Ctrl+Z: a GTK entry keeps no undo of its own, the program takes it.
    report(run_tool({"xdotool", "key", "ctrl+z"}) == 0, "Ctrl+Z is pressed in the form");
    wait_until("Ctrl+Z writes the entry's text back", [&] { return entry_text() == "entry text"; });
    expect_answer("nothing is left to undo", "pet", "undo_last_magic_optimization", "{}", "false");
    report(model.requests().size() == 1, "nothing more reached the model");

    // Alt+E again: refused with its bubble, and nothing more reaches the model.
    const auto refused = [&](const std::string& name, magic::CastFailure failure) {
      hold_alt_e("over " + name);
      expect_cast_refused(name, failure);
      report(model.requests().size() == 1, name + ": nothing is sent to the model");
    };
    const std::string secret = "Deploy it with sk-abcdefghijklmnopqrstuv.";
    report(focus_probe_->set_focused_value(form_pid, secret, 500), "a key ending a sentence is typed into the entry");
    if (wait_until("the entry holds the key", [&] { return entry_text() == secret; })) {
      refused("a key ending a sentence", magic::CastFailure::secret_detected);
    }
    const Child password({PEMO_A11Y_FORM_APP, "password", (args_.out / "password.txt").string()},
                         args_.out / "password.log");
    const auto password_pid = static_cast<std::uint32_t>(password.pid());
    // In front is not yet found: until the probe has seen the field's focus, a cast finds no box
    // there and copies instead (seen on two loaded cores).
    if (comes_to_front("a password field", password_pid) &&
        wait_until(
            "the program's probe finds the password field",
            [&] { return probed(password_pid).value_or(sensing::FocusProbeResult{}).secure_input; }, 30s)) {
      refused("a password field", magic::CastFailure::blocked_terminal_or_secure);
    }
    check_magic_in_chromium(model);
    check_magic_without_accessibility(model);
    check_no_keys_into_a_terminal();
  }

  // Debian's Chromium started after the program, which switched the desktop's accessibility on at
  // its start: its textarea is read, but it offers no editable text, so the answer goes to the
  // clipboard.
  void check_magic_in_chromium(test::MockHttpServer& model) {
    const std::string answer = "Explain the textarea in one line.";
    model.push(test::ScriptedReply::text(
        200, "text/event-stream",
        R"(data: {"choices":[{"delta":{"content":")" + answer + "\"}}]}\n\ndata: [DONE]\n\n"));
    const std::string with = "Chromium started after the program";
    const Child browser(cast_page_browser(args_.out / "chromium"), args_.out / "chromium.log");
    const auto pid = static_cast<std::uint32_t>(browser.pid());
    if (!wait_until(
            with + ": the program's probe reads its textarea", [&] { return probed_text(pid) == "chromium text"; },
            60s))
      return;
    hold_alt_e("over " + with);
    wait_until(
        with + ": the textarea's text is sent to the model", [&] { return model.requests().size() == 2; }, 20s);
    wait_until(
        with + ": the answer is put on the clipboard",
        [&] {
          return answer_of("pet", "get_magic_state", "{}").find(R"("phase":"clipboard_fallback")") !=
                     std::string::npos &&
                 clipboard_text() == answer;
        },
        20s);
  }

  // Chromium started before the program switched the desktop's accessibility on (at its start)
  // shows the probe nothing: Alt+E copies the textarea with Ctrl+A and Ctrl+C, and the user's
  // clipboard is put back. The model answers nothing, so the cast ends there and the clipboard
  // still holds the user's own copy.
  void check_magic_without_accessibility(test::MockHttpServer& model) {
    model.push(test::ScriptedReply::text(200, "text/event-stream",
                                         "data: {\"choices\":[{\"delta\":{\"content\":\"\"}}]}\n\ndata: [DONE]\n\n"));
    const std::string without = "Chromium started before the desktop's accessibility was on";
    const std::string own_copy = "kept clipboard text";
    report(run_tool({"sh", "-c", "'printf %s \"" + own_copy + "\" | xclip -selection clipboard'"}) == 0,
           "another program holds the user's own copy on the clipboard");
    wait_until("the clipboard holds the user's own copy", [&] { return clipboard_text() == own_copy; });
    if (!early_browser_) return;
    const auto pid = static_cast<std::uint32_t>(early_browser_->pid());
    report(run_tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", "'cast page'",
                     "windowactivate"}) == 0,
           without + ": its window is brought to the front");
    if (!comes_to_front(without, pid)) return;
    const auto probed = probed_text(pid);
    report(probed.value_or("").empty(), without + ": the program's probe reads no text there",
           probed.value_or("(none)"));
    hold_alt_e("over " + without);
    const auto sent_textarea = [&] {
      const auto requests = model.requests();
      return requests.size() == 3 && requests.back().body.find("chromium text") != std::string::npos;
    };
    wait_until(without + ": the textarea's text, copied by Ctrl+A and Ctrl+C, is sent to the model", sent_textarea,
               20s);
    const std::string bubble(magic::cast_failure_text(magic::CastFailure::empty_result, false));
    wait_until(without + ": the model's empty answer ends the cast",
               [&] { return answer_of("pet", "get_magic_state", "{}").find(bubble) != std::string::npos; });
    wait_until(without + ": the user's own copy is back on the clipboard",
               [&] { return clipboard_text() == own_copy; });
  }

  // An xterm in front, its shell's input read raw into a file: Alt+E is refused with its bubble and
  // not a key of the capture reaches it; what is typed afterwards does.
  void check_no_keys_into_a_terminal() {
    const auto typed = args_.out / "terminal-input.txt";
    const Child terminal(
        {"xterm", "-T", "pemo-terminal", "-e", "sh", "-c", "stty raw -echo; exec cat -v > '" + typed.string() + "'"},
        args_.out / "xterm.log");
    if (!wait_until(
            "an xterm comes to the front", [] { return active_window_name() == "pemo-terminal"; }, 30s))
      return;
    hold_alt_e("over an xterm");
    expect_cast_refused("an xterm", magic::CastFailure::blocked_terminal_or_secure);
    report(run_tool({"xdotool", "type", "--delay", "20", "typed"}) == 0, "the user types into the xterm");
    const auto input = [&] {
      std::ifstream in(typed);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    wait_until("the xterm received only what the user typed", [&] { return input() == "typed"; });
    if (input() != "typed") std::cout << "  the xterm's input: " << input() << "\n";
  }

  static std::string active_window_name() {
    std::string name = command_output("xdotool getactivewindow getwindowname 2>/dev/null");
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name;
  }

  // The last question the program's probe was asked about an application: its pid and window.
  std::optional<sensing::FocusProbeRequest> last_probe_request(std::uint32_t pid) const {
    const auto answers = focus_probe_->answers();
    const auto asked =
        std::ranges::find_if(answers.rbegin(), answers.rend(), [&](const auto& a) { return a.first.pid == pid; });
    if (asked == answers.rend()) return std::nullopt;
    return asked->first;
  }

  // The focused input of that application as the program's probe finds it now, asked as the
  // program last asked it; none before the program has asked about it.
  std::optional<sensing::FocusProbeResult> probed(std::uint32_t pid) {
    auto request = last_probe_request(pid);
    if (!request) return std::nullopt;
    request->want_text = true;
    request->wait_ms = 500;
    return focus_probe_->request_focus_probe(*request);
  }
  std::optional<std::string> probed_text(std::uint32_t pid) {
    const auto found = probed(pid);
    return found ? found->text : std::nullopt;
  }

  bool comes_to_front(const std::string& name, std::uint32_t pid) {
    return wait_until(
        name + " comes to the front",
        [&] {
          const auto question = last_probe_request(pid);
          return question && active_x_window().value_or(0) == static_cast<unsigned long>(question->window);
        },
        60s);
  }

  void hold_alt_e(const std::string& name) {
    report(run_tool({"xdotool", "keydown", "alt+e", "sleep", "0.3", "keyup", "alt+e"}) == 0,
           "Alt+E is held and let go " + name);
  }

  void expect_cast_refused(const std::string& name, magic::CastFailure failure) {
    const std::string bubble(magic::cast_failure_text(failure, false));
    wait_until(name + ": the cast is refused with its bubble", [&] {
      const auto state = answer_of("pet", "get_magic_state", "{}");
      return state.find(R"("phase":"failed_recover")") != std::string::npos && state.find(bubble) != std::string::npos;
    });
  }

  static std::string clipboard_text() { return command_output("xclip -o -selection clipboard 2>/dev/null"); }

  // What a shell command writes on its standard output.
  static std::string command_output(const char* command) {
    std::string text;
    if (FILE* pipe = popen(command, "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
      pclose(pipe);
    }
    return text;
  }

  // --- the shell scenario ---

  void check_tray_shortcuts_and_browser() {
    check_taken_shortcut_at_start();
    check_tray_menu();
    check_alt_s_on_the_keyboard();
    check_release_page_reaches_the_browser();
    check_quit_from_the_tray();
  }

  // The command's answer as the page's JSON text, or its rejection text.
  std::string answer_of(const std::string& label, const std::string& command, const std::string& args) {
    auto answer = invoke(label, command, args);
    if (!answer) return answer.error();
    auto text = core::json::parse(*answer);  // the page hands its JSON text back as a JSON string
    return text && text->is_string() ? text->get<std::string>() : *answer;
  }

  void expect_answer(const std::string& name, const std::string& label, const std::string& command,
                     const std::string& args, const std::string& wanted) {
    const std::string answer = answer_of(label, command, args);
    report(answer == wanted, name, answer);
  }

  bool panel_shown() { return state_of("optimizer").value_or(XWindowState{}).viewable; }

  void check_taken_shortcut_at_start() {
    expect_answer("Alt+S held by another program at start: not registered, with the reason", "optimizer",
                  "get_global_shortcut_status", "{}",
                  R"({"shortcut":"Alt+S","registered":false,"error":"无法注册面板快捷键「Alt+S」（可能已被占用）: )"
                  R"(the key combination is taken by another application"})");
    key_holder_.reset();  // that program ends and lets Alt+S go
    expect_answer("once it is free Alt+S registers", "optimizer", "update_global_shortcut", R"({"shortcut":"Alt+S"})",
                  R"({"shortcut":"Alt+S","registered":true,"error":null})");
  }

  std::optional<TrayItemReader> tray_item() {
    const auto report_file = args_.out / "watcher.txt";
    if (!wait_until("the tray icon registers with the panel's watcher",
                    [&] { return registered_tray_item(report_file).has_value(); })) {
      return std::nullopt;
    }
    return std::optional<TrayItemReader>(std::in_place, *registered_tray_item(report_file));
  }

  int entry_id(TrayItemReader& item, std::string_view label_start) {
    const auto entries = item.menu();
    if (!entries) return -1;
    for (const auto& e : *entries) {
      if (e.label.starts_with(label_start)) return e.id;
    }
    return -1;
  }

  void check_tray_menu() {
    auto item = tray_item();
    if (!item) return;
    const auto sizes = item->icon_pixmap_sizes();
    report(sizes && *sizes == std::vector<std::pair<int, int>>{{32, 32}},
           "the tray shows her own icon, the default window icon as 32 x 32 pixels",
           sizes ? std::to_string(sizes->size()) + " pixmaps" : sizes.error());
    const auto menu_only = item->item_is_menu();
    report(menu_only && !*menu_only, "the item is not only a menu, so the panel activates it on a left click",
           menu_only ? "menu only" : menu_only.error());
    std::size_t pictures = 0;
    for (const char* folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      std::error_code missing;
      for (const auto& f : std::filesystem::recursive_directory_iterator(user_folder(folder), missing))
        pictures += f.path().extension() == ".png" ? 1U : 0U;
    }
    report(pictures == 0, "and writes no picture file", std::to_string(pictures) + " found");

    const std::vector<std::string> wanted{"✦ 打开 / 收起提示词面板 (Alt+S)",
                                          "✓ 伴写与打字音效：已开启（点击暂停）",
                                          "陪伴性格预设",
                                          "陪伴打扰度",
                                          "自定义性格微调与词包…",
                                          "○ 开机自动启动：未开启",
                                          "重置汀禾与面板位置",
                                          "退出汀禾"};
    const auto entries = item->menu();
    std::vector<std::string> labels;
    for (const auto& e : entries.value_or(std::vector<TrayMenuEntry>{})) labels.push_back(e.label);
    std::string shown;
    for (const auto& l : labels) shown += l + " | ";
    report(labels == wanted, "the tray menu shows its eight entries in order", entries ? shown : entries.error());

    (void)item->click(entry_id(*item, "✦"));
    wait_until("choosing the panel entry shows the panel", [&] { return panel_shown(); });
    (void)item->click(entry_id(*item, "✦"));
    wait_until("choosing it again hides it", [&] { return !panel_shown(); });
    const auto activated = item->activate();
    report(activated.has_value(), "the item answers Activate", activated ? "" : activated.error());
    wait_until("a left click on the icon (Activate) shows the panel", [&] { return panel_shown(); });
    (void)item->activate();
    wait_until("another hides it", [&] { return !panel_shown(); });
    (void)item->context_menu();
    wait_until("ContextMenu opens the item's own menu at the point the panel gives",
               [] { return pointer_grabbed_elsewhere(); });
    press("Escape");
    wait_until("Escape closes it", [] { return !pointer_grabbed_elsewhere(); });

    const auto entry_file = user_folder("XDG_CONFIG_HOME") / "autostart" / "com.pemo.deskbuddy.desktop";
    (void)item->click(entry_id(*item, "○ 开机自动启动"));
    if (wait_until("choosing launch at login writes the entry", [&] { return std::filesystem::exists(entry_file); })) {
      GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry_file.c_str());
      const std::string line = info != nullptr ? g_app_info_get_commandline(G_APP_INFO(info)) : "";
      if (info != nullptr) g_object_unref(info);
      report(line.ends_with(" --autostart"), "the entry starts the program with --autostart", line);
      check_entry_icon(entry_file);
    }
    wait_until("and the entry's label says it is on", [&] { return entry_id(*item, "✓ 开机自动启动：已开启") >= 0; });
  }

  // The launch-at-login entry names her 256-pixel icon by its file.
  void check_entry_icon(const std::filesystem::path& entry_file) {
    GKeyFile* keys = g_key_file_new();
    std::string icon;
    if (g_key_file_load_from_file(keys, entry_file.c_str(), G_KEY_FILE_NONE, nullptr) != FALSE) {
      gchar* value = g_key_file_get_string(keys, "Desktop Entry", "Icon", nullptr);
      if (value != nullptr) icon = value;
      g_free(value);
    }
    g_key_file_free(keys);
    GdkPixbuf* picture = icon.empty() ? nullptr : gdk_pixbuf_new_from_file(icon.c_str(), nullptr);
    const bool is_256 =
        picture != nullptr && gdk_pixbuf_get_width(picture) == 256 && gdk_pixbuf_get_height(picture) == 256;
    if (picture != nullptr) g_object_unref(picture);
    report(is_256, "the entry's icon is her 256 x 256 picture", icon);
  }

  void press(const std::string& keys) { (void)run_tool({"xdotool", "key", keys}); }

  // --- the tray scenario: an XEmbed tray (trayer) and no StatusNotifierWatcher ---

  void check_xembed_tray() {
    const std::string title = "汀禾 · 提示词优化助手 (Alt+S)";
    unsigned long icon = 0;
    if (!wait_until("the tray icon is embedded in the XEmbed tray", [&] {
          const auto found = windows_titled(title);
          icon = found.empty() ? 0 : found.front();
          return icon != 0 && query_x_window(icon).value_or(XWindowState{}).viewable;
        })) {
      return;
    }
    const auto click = [&](int button) {
      (void)run_tool(
          {"xdotool", "mousemove", "--window", std::to_string(icon), "4", "4", "click", std::to_string(button)});
    };
    const auto close_menu = [&](const std::string& after) {
      press("Escape");
      wait_until("Escape closes the menu " + after, [] { return !pointer_grabbed_elsewhere(); });
    };
    click(1);
    wait_until("a left click on the icon shows the panel", [&] { return panel_shown(); });
    wait_until("and opens the tray menu", [] { return pointer_grabbed_elsewhere(); });
    close_menu("the left click opened");
    check_window_icons();
    click(1);
    wait_until("another left click hides the panel", [&] { return !panel_shown(); });
    close_menu("the second left click opened");
    click(3);
    wait_until("a right click opens the tray menu", [] { return pointer_grabbed_elsewhere(); });
    report(!panel_shown(), "and leaves the panel hidden");
    close_menu("the right click opened");
  }

  // Both windows carry her icon at every size for the window manager and the panels.
  void check_window_icons() {
    const std::vector<std::pair<long, long>> wanted{{16, 16}, {24, 24},   {32, 32},  {48, 48},
                                                    {64, 64}, {128, 128}, {256, 256}};
    for (const std::string label : {"pet", "optimizer"}) {
      const auto top = top_level_of(host_.x_window(label).value_or(0));
      const auto sizes = top ? window_icon_sizes(*top) : std::unexpected(top.error());
      std::string shown;
      for (const auto& [w, h] : sizes.value_or(std::vector<std::pair<long, long>>{}))
        shown += std::to_string(w) + "x" + std::to_string(h) + " ";
      report(sizes && *sizes == wanted, "the " + label + " window's _NET_WM_ICON holds her icon from 16 to 256 pixels",
             sizes ? shown : sizes.error());
    }
  }

  void check_alt_s_on_the_keyboard() {
    for (const bool num_lock : {false, true}) {
      const std::string with = num_lock ? " with Num Lock on" : "";
      if (num_lock) press("Num_Lock");
      press("alt+s");
      wait_until("Alt+S on the keyboard shows the panel" + with, [&] { return panel_shown(); });
      press("alt+s");
      wait_until("Alt+S again hides it" + with, [&] { return !panel_shown(); });
      if (num_lock) press("Num_Lock");
    }
  }

  // The release page goes to the user's https handler (a stand-in browser in this session's
  // XDG folders) as one argument, byte for byte, letters as written; nothing in it is run.
  void check_release_page_reaches_the_browser() {
    const auto got = args_.out / "browser.txt";
    const auto marker = args_.out / "ran";
    const std::string url = "HTTPS://example.com/releases;tag=v2$(touch${IFS}" + marker.string() + ")?q=a%20b&c=`id`";
    expect_answer("open_external_update_url with spaces around an upper-case scheme is answered", "optimizer",
                  "open_external_update_url", "{\"url\":" + json_string("  " + url + " ") + "}", "null");
    const auto received = [&] {
      std::ifstream in(got);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    wait_until("the https handler receives the address as written, as one argument",
               [&] { return received() == "url " + url + "\n"; });
    report(!std::filesystem::exists(marker), "nothing in the address is run");
    expect_answer("a plain http address is refused", "optimizer", "open_external_update_url",
                  R"({"url":"http://example.com/"})", "仅支持打开 HTTPS 发布页链接");
  }

  static std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  }

  void check_quit_from_the_tray() {
    auto item = tray_item();
    if (!item) return;
    ends_itself_ = true;
    (void)item->click(entry_id(*item, "退出汀禾"));
    if (!wait_until("choosing quit ends the program", [&] { return program_ended_.load(); })) {
      ends_itself_ = false;
    }
  }

  // --- Alt+S to panel shown (bench/alt_s_latency.sh) ---

  void measure_alt_s_to_panel() {
    press("alt+s");
    if (!wait_until("Alt+S shows the panel", [&] { return panel_shown(); })) return;
    const auto panel = host_.x_window("optimizer").value_or(0);
    press("alt+s");
    wait_until("Alt+S hides it", [&] { return !panel_shown(); });
    MapWatch watch(panel);
    std::vector<double> ms;
    for (int i = 0; i < 50; ++i) {
      const auto sent = std::chrono::steady_clock::now();
      watch.press_alt_s();
      if (!watch.wait(true)) break;
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
      watch.press_alt_s();
      if (!watch.wait(false)) break;
    }
    report(ms.size() == 50, "fifty presses each show the panel", std::to_string(ms.size()) + " did");
    if (ms.empty()) return;
    std::ranges::sort(ms);
    std::printf("Alt+S to panel mapped over %zu presses: median %.1f ms, p95 %.1f ms, max %.1f ms\n", ms.size(),
                ms[ms.size() / 2], ms[(ms.size() - 1) * 95 / 100], ms.back());
  }

  std::string pet_bubble() {
    return eval("pet", "return document.querySelector('.pemo-bubble')?.textContent ?? null;").value_or("error");
  }

  std::string pet_clip() {
    return eval("pet", "return document.querySelector('.pemo-pet-stage canvas')?.dataset.clip ?? null;")
        .value_or("error");
  }

  // The pet over a known desktop colour, with a margin around her window.
  void screenshot_pet(const std::string& name) {
    const auto pet = state_of("pet");
    if (!pet) return report(false, "the pet window for the screenshot " + name);
    const std::filesystem::path png = args_.out / ("pet-" + name + ".png");
    auto shot = on_main([&] { return capture_root(pet->x - 20, pet->y - 20, pet->width + 40, pet->height + 40, png); });
    report(shot.has_value(), "screenshot " + png.string(), shot ? "" : shot.error());
  }

  // --- the fit scenario ---
  // Each view of the optimizer window as a new user meets them: the window takes its content's
  // height, nothing in it is wider than its box and no horizontal scrollbar shows; a sideways wheel
  // turn (XTest buttons 7 and 6) over the panel changes none of its pixels. The panel's shadow has
  // faded out before the window's edge.
  void check_panel_fits_its_window() {
    expect_invoke("pet", "toggle_optimizer_window");
    if (!wait_until("the optimizer window opens", [&] { return panel_shown(); })) return;
    expect_frames_drawn("the optimizer page draws its opening", "optimizer");
    // A first run opens the guide.
    check_view_fits("the guide");
    check_shadow_fades_inside_window();
    const std::vector<std::pair<std::string, std::string>> views{
        {"the panel", "document.querySelector('.pemo-onboarding-skip').click();"},
        {"the settings", "document.querySelector('.pemo-header-actions > button:nth-last-child(3)').click();"},
        {"the settings in English", "document.querySelector('.pemo-lang-btn').click();"},
        {"the panel in English", "document.querySelector('.pemo-back-pill').click();"},
    };
    for (const auto& [view, step] : views) {
      expect_eval(view + " is shown", "optimizer", step + " return true;", "true");
      check_view_fits(view);
    }
  }

  void check_view_fits(const std::string& view) {
    check_window_takes_content_height(view);
    expect_eval(view + ": nothing is wider than its box, no horizontal scrollbar", "optimizer", kSidewaysOverflowScript,
                "[]");
    const auto middle = screen_point_of(".pemo-glass-panel");
    if (!middle) return;
    move_mouse_to(*middle);
    // No caret blinks and no focus or hover fades between the pictures compared.
    (void)eval("optimizer", "document.activeElement?.blur(); return true;");
    const auto before = settled_panel_picture(view);
    if (!before) return;
    mouse({"click", "7", "click", "7", "click", "6", "click", "7"});
    const auto after = settled_panel_picture(view + "-after-wheel");
    if (!after) return;
    const int changed = differing_pixels(*before, *after, 0, scrollbar_strips());
    report(changed == 0, view + ": a sideways wheel over the panel changes none of its pixels",
           std::to_string(changed) + " pixels changed");
    expect_eval(view + ": nothing is scrolled sideways", "optimizer", kShiftedSidewaysScript, "[]");
  }

  // Where the page's overlay scrollbars may show, left out of the pictures' comparison.
  std::vector<PixelRect> scrollbar_strips() {
    std::vector<PixelRect> strips;
    const auto text = eval("optimizer", kScrollbarStripsScript);
    const auto value = text ? core::json::parse(*text) : std::unexpected(text.error());
    if (!value || !value->is_array()) return strips;
    for (const auto& r : *value) {
      if (r.is_array() && r.size() == 4) {
        strips.push_back({r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()});
      }
    }
    return strips;
  }

  std::optional<Screenshot> panel_picture(const std::string& name) {
    const auto xid = host_.x_window("optimizer");
    if (!xid) return std::nullopt;
    auto shot = on_main([&] { return capture_window(*xid, args_.out / ("fit-" + name + ".png")); });
    if (!shot) return std::nullopt;
    return *shot;
  }

  // Pictures taken after the page drew two frames, until three in a row over a second are alike:
  // transitions (at most 0.16 s), late paints and the fading of WebKit's overlay scrollbars
  // (shown a moment after the content or the pointer moves) are over.
  std::optional<Screenshot> settled_panel_picture(const std::string& name) {
    expect_frames_drawn(name + ": the page draws", "optimizer");
    std::optional<Screenshot> last;
    int alike = 0;
    for (int i = 0; i < 40 && alike < 2; ++i) {
      std::this_thread::sleep_for(600ms);
      auto now = panel_picture(name);
      alike = now && last && differing_pixels(*now, *last, 0) == 0 ? alike + 1 : 0;
      last = std::move(now);
    }
    if (alike < 2) {
      report(false, name + ": the panel's picture settles");
      return std::nullopt;
    }
    return last;
  }

  // The page asks for its content's height plus the window's padding, and the window takes it.
  void check_window_takes_content_height(const std::string& view) {
    const auto wanted = [&]() -> std::optional<int> {
      auto text = eval("optimizer",
                       "return Math.ceil(document.querySelector('.pemo-glass-panel').getBoundingClientRect().height)"
                       " + 12;");
      if (!text) return std::nullopt;
      return std::atoi(text->c_str());
    };
    const bool taken = wait_until(view + ": the window takes its content's height", [&] {
      const auto s = state_of("optimizer");
      const auto height = wanted();
      return s && height && s->height == *height && s->width == 412;
    });
    if (!taken) std::cout << "  the window is " << describe(state_of("optimizer")) << "\n";
  }

  // The window's outermost pixels, composited over the desktop, are the desktop's own colour: the
  // panel's shadow fades to nothing inside the window rather than ending in a darker rectangle.
  void check_shadow_fades_inside_window() {
    constexpr int kMargin = 4;
    const auto s = state_of("optimizer");
    if (!s) return report(false, "the optimizer window for the shadow check");
    const auto shot = on_main([&] {
      return capture_root(s->x - kMargin, s->y - kMargin, s->width + 2 * kMargin, s->height + 2 * kMargin,
                          args_.out / "fit-shadow.png");
    });
    if (!shot) return report(false, "the desktop around the optimizer window is captured", shot.error());
    const Rgba desktop = shot->at(0, 0);
    const auto outside = ring_departure(*shot, kMargin - 1, desktop, 1);
    report(outside.pixels == 0, "around the optimizer window the desktop is one colour",
           std::to_string(outside.pixels) + " pixels off, by up to " + std::to_string(outside.most));
    const auto edge = ring_departure(*shot, kMargin, desktop, 1);
    report(edge.pixels == 0, "the optimizer window's outermost pixels show the desktop: its shadow has faded out",
           std::to_string(edge.pixels) + " pixels off, by up to " + std::to_string(edge.most) + " of 255");
  }

  // --- the rest scenario ---
  // The work a page has counted (`window.__pemoActivity`) and what it takes itself to be.
  struct PageWork {
    long frames = 0;
    long timers = 0;
    long draws = 0;
    long renders = 0;
    std::string visibility;
  };

  std::optional<PageWork> page_work(const std::string& label) {
    auto text = eval(label,
                     "const a = window.__pemoActivity; return [a.animationFrames, a.timers, a.canvasDraws, "
                     "a.stageRenders, document.visibilityState].join(' ');");
    if (!text || text->size() < 2) return std::nullopt;
    std::istringstream in(text->substr(1, text->size() - 2));
    PageWork work;
    if (!(in >> work.frames >> work.timers >> work.draws >> work.renders >> work.visibility)) return std::nullopt;
    return work;
  }

  static std::string describe(const PageWork& from, const PageWork& to) {
    return std::to_string(to.frames - from.frames) + " animation frames, " + std::to_string(to.timers - from.timers) +
           " timers, " + std::to_string(to.draws - from.draws) + " draws, " +
           std::to_string(to.renders - from.renders) + " stage renders, " + to.visibility;
  }

  // Once the panel has been opened and closed its page does nothing: WebKit tells it it is hidden,
  // and over the next 2 s it runs no animation frame, no timer and draws nothing.
  void check_hidden_panel_rests() {
    expect_invoke("pet", "toggle_optimizer_window", R"({"forceOpen":true})");
    wait_until("the panel's page is shown", [&] {
      const auto s = state_of("optimizer");
      const auto work = page_work("optimizer");
      return s && s->viewable && work && work->visibility == "visible";
    });
    check_panel_corners_stay_clear();
    expect_invoke("pet", "toggle_optimizer_window", R"({"forceOpen":false})");
    wait_until("the panel's page is told it is hidden", [&] {
      const auto s = state_of("optimizer");
      const auto work = page_work("optimizer");
      return s && !s->viewable && work && work->visibility == "hidden";
    });
    const auto before = page_work("optimizer");
    std::this_thread::sleep_for(2s);  // the time over which nothing may happen
    const auto after = page_work("optimizer");
    if (!before || !after) return report(false, "the hidden panel's page answers");
    report(after->frames == before->frames && after->timers == before->timers && after->draws == before->draws,
           "the hidden panel's page runs no animation frame, no timer and draws nothing for 2 s",
           describe(*before, *after));
    check_pet_back_at_rest();
    check_still_pet_draws_nothing();
  }

  // The alpha of the pixels in each 16 x 16 corner of a capture of the window (its own pixels),
  // corner by corner, each corner's rows and columns counted from the window's edge.
  static std::vector<int> corner_alphas(const Screenshot& shot) {
    constexpr int kCorner = 16;
    std::vector<int> alphas;
    for (int corner = 0; corner < 4; ++corner) {
      for (int dy = 0; dy < kCorner; ++dy) {
        for (int dx = 0; dx < kCorner; ++dx) {
          const int x = (corner & 1) != 0 ? shot.width - 1 - dx : dx;
          const int y = (corner & 2) != 0 ? shot.height - 1 - dy : dy;
          alphas.push_back(shot.at(std::clamp(x, 0, shot.width - 1), std::clamp(y, 0, shot.height - 1))[3]);
        }
      }
    }
    return alphas;
  }

  // Outside its round corners the panel shows only the faint edge of its shadow. Typing and
  // hovering repaint parts of the page; a repaint drawn over the old pixels instead of cleared ones
  // darkens those half-clear pixels a little more each time.
  void check_panel_corners_stay_clear() {
    const auto xid = host_.x_window("optimizer");
    const auto panel = state_of("optimizer");
    if (!xid || !panel) return report(false, "the panel's window for the corner check");
    const auto capture = [&](const std::string& name) {
      return on_main([&] { return capture_window(*xid, args_.out / ("panel-" + name + ".png")); });
    };
    // Painted: its middle is opaque, the panel's edge shows in each corner (after the window took
    // its content's height) and the corners came out the same in two captures in a row.
    std::vector<int> painted;
    const auto edge_in_each_corner = [](const std::vector<int>& corners) {
      for (std::size_t corner = 0; corner < 4; ++corner) {
        const auto from = corners.begin() + static_cast<std::ptrdiff_t>(corner * corners.size() / 4);
        if (*std::max_element(from, from + static_cast<std::ptrdiff_t>(corners.size() / 4)) < 128) return false;
      }
      return true;
    };
    wait_until("the panel is painted", [&] {
      auto shot = capture("painted");
      if (!shot || !shot->has_alpha || shot->at(shot->width / 2, shot->height / 2)[3] != 255) return false;
      auto corners = corner_alphas(*shot);
      const bool settled = corners == painted && edge_in_each_corner(corners);
      painted = std::move(corners);
      return settled;
    });
    const std::string mid_x = std::to_string(panel->x + panel->width / 2);
    (void)run_tool({"xdotool", "mousemove", mid_x, std::to_string(panel->y + panel->height / 2), "click", "1", "type",
                    "--delay", "40", "'a repaint over old pixels'"});
    for (int step = 0; step <= 8; ++step) {
      (void)run_tool({"xdotool", "mousemove", std::to_string(panel->x + 8 + step * (panel->width - 16) / 8),
                      std::to_string(panel->y + 20 + (step % 3) * (panel->height - 40) / 2), "sleep", "0.1"});
    }
    const auto later = capture("after-typing");
    if (!later || !later->has_alpha) return report(false, "the panel is captured after typing and hovering");
    const auto after = corner_alphas(*later);
    int darker = 0;
    int most = 0;
    for (std::size_t i = 0; i < painted.size() && i < after.size(); ++i) {
      if (after[i] > painted[i] + 2) ++darker;
      most = std::max(most, after[i] - painted[i]);
    }
    report(darker == 0 && !painted.empty(),
           "after typing and hovering the panel's corners are as clear as first painted",
           std::to_string(darker) + " corner pixels darker, by up to " + std::to_string(most) + " of 255 in alpha");
  }

  // Closed by the back end (here as by the shortcut), the panel ends the pet's expert showcase as
  // its own close button does: she is drawn at her resting pace again (15 or 30 frames a second;
  // the showcase's accessories take 60). Load can only make the count smaller.
  void check_pet_back_at_rest() {
    const auto from = page_work("pet");
    std::this_thread::sleep_for(2s);  // the time over which her frames are counted
    const auto to = page_work("pet");
    if (!from || !to) return report(false, "the pet's page answers");
    report(to->draws - from->draws < 80, "after the panel closed the pet is drawn at her resting pace again",
           describe(*from, *to));
  }

  // A still pet (GTK's animations off: the page's reduced motion) is drawn once and then not
  // again, her ticks ask for no animation frame (each would make WebKit run a rendering update),
  // and the back end's activity samples, which change nothing she shows, render nothing.
  void check_still_pet_draws_nothing() {
    (void)on_main([]() -> platform::Result<bool> {
      g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
      return true;
    });
    wait_until("the pet is still (reduced motion)", [&] {
      return eval("pet", "return document.querySelector('.pemo-pet-stage canvas')?.dataset.renderMode ?? null;")
                 .value_or("") == "\"reduced\"";
    });
    // Her last reactions (the panel's closing) may still end within a second.
    wait_until("her last reaction is over", [&] {
      const auto from = page_work("pet");
      std::this_thread::sleep_for(1s);
      const auto to = page_work("pet");
      return from && to && to->draws == from->draws;
    });
    const auto from = page_work("pet");
    std::this_thread::sleep_for(2s);  // the time over which nothing may be drawn
    const auto to = page_work("pet");
    expect_eval("the pet's canvas holds as many pixels as it shows, no more", "pet",
                "const c = document.querySelector('.pemo-pet-stage canvas'); const r = devicePixelRatio; "
                "return [c.width, c.height, c.clientWidth * r, c.clientHeight * r].join(' ');",
                "\"180 220 180 220\"");
    if (!from || !to) return report(false, "the still pet's page answers");
    report(to->draws == from->draws && to->renders == from->renders && to->frames == from->frames,
           "a still pet is not drawn again, asks for no animation frame and the back end's samples render nothing "
           "for 2 s",
           describe(*from, *to));
  }

  // What a user sees: an agent's report in the pet's bubble with her confetti, and a pat.
  void check_pet_bubbles() {
    set_root_background(0x3366cc);
    const auto port = bridge_port_();
    if (!port) return report(false, "the agent bridge listens");
    const std::string body = R"('{"status":"done","agent":"Claude","message":"Tests are green"}')";
    (void)run_tool({"curl", "-s", "-m", "2", "-o", "/dev/null", "-X", "POST",
                    "http://127.0.0.1:" + std::to_string(*port) + "/agent-event", "-H",
                    "'Content-Type: application/json'", "-d", body});
    if (wait_until("the pet's bubble shows the agent's report",
                   [&] { return pet_bubble() == R"("✦ Claude：Tests are green")"; })) {
      // Her happy strips may still be decoding (on the page's thread in WebKitGTK): give them the
      // reaction's time, then take the picture while the bubble still shows.
      const auto until = std::chrono::steady_clock::now() + 2500ms;
      while (pet_clip().find("happy") == std::string::npos && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(50ms);
      }
      std::cout << "  the pet shows " << pet_clip() << "\n";
      screenshot_pet("agent-done");
    }
    wait_until("the report's bubble goes", [&] { return pet_bubble() == "null"; });
    const auto pet = state_of("pet");
    if (!pet) return report(false, "the pet window for the Alt-click");
    (void)run_tool({"xdotool", "mousemove", std::to_string(pet->x + 90), std::to_string(pet->y + 60), "keydown", "alt",
                    "click", "1", "keyup", "alt"});
    // Head pat texts in either language.
    if (wait_until("an Alt-click on her head pats her", [&] {
          const auto bubble = pet_bubble();
          return bubble.find("Click me anytime") != std::string::npos || bubble.find("随时点我") != std::string::npos;
        })) {
      std::this_thread::sleep_for(500ms);
      screenshot_pet("alt-pat");
    } else {
      std::cout << "  the bubble is " << pet_bubble() << "\n";
    }
  }

  Args args_;
  std::function<std::optional<std::uint16_t>()> bridge_port_;
  std::mutex mutex_;
  std::unique_ptr<Child> watcher_;
  std::unique_ptr<Child> key_holder_;
  std::unique_ptr<Child> early_browser_;
  RecordedFocusProbe* focus_probe_ = nullptr;
  bool ends_itself_ = false;
  std::atomic<bool> program_ended_{false};
  std::map<std::string, int> ready_;
};

bool needs_window_manager(const Args& args) {
  return args.scenario == "openbox" || args.scenario == "probe" || args.scenario == "magic" ||
         args.scenario == "window" || args.scenario == "rest";
}

// Starts openbox for the scenarios that need one and waits until it manages the screen.
std::unique_ptr<Child> start_window_manager(const Args& args) {
  if (!needs_window_manager(args)) return nullptr;
  auto openbox = std::make_unique<Child>(std::vector<std::string>{"openbox", "--sm-disable"}, args.out / "openbox.log");
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (openbox->started() && std::chrono::steady_clock::now() < deadline) {
    if (window_manager_running()) return openbox;
    std::this_thread::sleep_for(50ms);
  }
  std::cerr << "panel_desktop: openbox did not start\n";
  return nullptr;
}

// The tray scenario's XEmbed tray, once it holds the tray selection.
std::unique_ptr<Child> start_xembed_tray(const Args& args) {
  if (args.scenario != "tray") return nullptr;
  auto trayer = std::make_unique<Child>(std::vector<std::string>{"trayer", "--edge", "top", "--align", "right"},
                                        args.out / "trayer.log");
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (trayer->started() && std::chrono::steady_clock::now() < deadline) {
    if (selection_owned("_NET_SYSTEM_TRAY_S0")) return trayer;
    std::this_thread::sleep_for(50ms);
  }
  std::cerr << "panel_desktop: trayer did not take the tray selection\n";
  return nullptr;
}

void register_stand_in_browser(const Args& args) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (data_home == nullptr || config_home == nullptr) return;
  const std::filesystem::path applications = std::filesystem::path(data_home) / "applications";
  std::filesystem::create_directories(applications);
  std::filesystem::create_directories(config_home);
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  std::ofstream(applications / "pemo-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" << self.string() << " --url-handler "
      << (args.out / "browser.txt").string() << " %u\nMimeType=x-scheme-handler/https;\n";
  std::ofstream(std::filesystem::path(config_home) / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=pemo-test-browser.desktop\n";
}

template <class Ready>
bool wait_for_file(const std::filesystem::path& file, Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(file) && ready()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// The magic scenario's Chromium, before the program switches the desktop's accessibility on: it
// is started once its page has loaded.
std::unique_ptr<Child> start_early_browser(const Args& args) {
  auto browser =
      std::make_unique<Child>(cast_page_browser(args.out / "chromium-early"), args.out / "chromium-early.log");
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (browser->started() && std::chrono::steady_clock::now() < deadline) {
    if (run_tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(browser->pid()), "--name",
                  "'cast page'", ">/dev/null"}) == 0)
      return browser;
    std::this_thread::sleep_for(100ms);
  }
  std::cerr << "panel_desktop: Chromium did not load its page\n";
  return nullptr;
}

std::optional<StandIns> start_shell_stand_ins(const Args& args) {
  register_stand_in_browser(args);
  StandIns helpers;
  helpers.watcher = std::make_unique<Child>(
      std::vector<std::string>{"/proc/self/exe", "--watcher", (args.out / "watcher.txt").string()},
      args.out / "watcher.log");
  const auto grabbed = args.out / "key-holder.txt";
  helpers.key_holder = std::make_unique<Child>(
      std::vector<std::string>{"/proc/self/exe", "--key-holder", grabbed.string()}, args.out / "key-holder.log");
  const auto first_word_is = [](const std::filesystem::path& file, std::string_view wanted) {
    return wait_for_file(file, [&] {
      std::ifstream in(file);
      std::string word;
      return in >> word && word == wanted;
    });
  };
  if (!first_word_is(args.out / "watcher.txt", "ready") || !first_word_is(grabbed, "grabbed")) {
    std::cerr << "panel_desktop: the watcher or the program holding Alt+S did not start\n";
    return std::nullopt;
  }
  return helpers;
}

int run_application(const Args& args, std::span<const std::string_view> argv, StandIns helpers) {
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
  shell::Application* application_ptr = nullptr;
  PanelChecks checks(host, args, [&]() -> std::optional<std::uint16_t> {
    return application_ptr != nullptr ? application_ptr->agent_bridge_port() : std::nullopt;
  });
  checks.take_helpers(std::move(helpers));
  checks_ptr = &checks;  // pages load only once the application runs the host's loop
  // As the program composes it: the worker starts with the loop's first probe.
  platform::atspi::AtspiAccessibility accessibility(raw_input);
  sensing::AccessibilityWorker worker(accessibility, **desktop);
  RecordedFocusProbe focus_probe(worker);
  checks.watch_focus_probe(&focus_probe);
  // The optimizer's keys as the program wires them (the wait for the shortcut's release, the copy
  // of a box the probe cannot read), on a clipboard owner of its own.
  std::unique_ptr<platform::x11::X11ClipboardOwner> clipboard;
  std::unique_ptr<platform::x11::X11SelectionDesktop> selection;
  if (args.scenario == "magic") {
    if (auto owner = platform::x11::X11ClipboardOwner::start(raw_input_counters)) clipboard = std::move(*owner);
    if (clipboard) {
      if (auto connected = platform::x11::X11SelectionDesktop::connect(*clipboard)) selection = std::move(*connected);
    }
  }
  platform::SpawnProcessLauncher launcher;
  shell::Application application(
      {
          .host = host,
          .desktop = desktop->get(),
          .raw_input = raw_input,
          .build_configuration =
              [] {
                // As the program composes it: its windows, its pages and its default window icon.
                const auto& assets = webapp::embedded_assets();
                auto context = webapp::build_app_context(assets, webapp::default_icon_loader(assets));
                return std::expected<shell::AppConfiguration, std::string>(
                    shell::AppConfiguration{context.configuration.windows, webapp::make_asset_resolver(assets),
                                            context.default_window_icon.value_or(webapp::WindowIcon{}).png});
              },
          .make_command_handler = [](shell::state::App& app) { return shell::commands::make_command_handler(app); },
          .runtime = nullptr,
          .audio_device = nullptr,
          .audio_sender = std::nullopt,
          .secrets = nullptr,
          // Any free loopback port, for the pet scenario's agent report.
          .agent_bridge_port = args.scenario == "pet" ? std::optional<std::uint16_t>(0) : std::nullopt,
          .own_origins = {std::string(platform::gtk::kAppOrigin)},
          .releases = {},
          .launcher = launcher,
          .focus_probe = args.scenario == "probe" || args.scenario == "magic" ? &focus_probe : nullptr,
          .selection = selection.get(),
      },
      argv);
  application_ptr = &application;
  std::atomic<int> code{1};
  std::thread scenario([&] {
    code = checks.run_checks();
    if (!checks.ends_itself()) host.exit(code);
  });
  const int exit_code = application.run();
  checks.program_ended();
  scenario.join();
  application.stop();
  if (!checks.ends_itself()) return code;
  std::cout << (exit_code == 0 ? "ok" : "FAIL") << ": the program ends itself with 0 (got " << exit_code << ")\n";
  return code != 0 || exit_code != 0 ? 1 : 0;
}

}  // namespace
}  // namespace pemo::e2e

int main(int argc, char** argv) {
  using namespace pemo;
  const e2e::Args args = e2e::parse_args(argc, argv);
  if (args.client_report) return e2e::run_test_client(*args.client_report);
  if (args.watcher_report) return e2e::run_status_notifier_watcher(*args.watcher_report);
  if (args.key_holder_report) return e2e::run_key_holder(*args.key_holder_report);
  if (argc > 2 && std::string_view(argv[1]) == "--url-handler")
    return e2e::run_url_handler(argv[2], std::span<char* const>(argv + 3, static_cast<std::size_t>(argc - 3)));
  // The desktop runner turns GTK's accessibility bridge off; the program and the form have it on.
  if (args.scenario == "probe" || args.scenario == "magic") unsetenv("NO_AT_BRIDGE");
  platform::gtk::prefer_cpu_rendering_without_gpu();  // drawn as the launcher has the program draw
  if (auto env = shell::prepare_environment(); !env) {
    std::cerr << "panel_desktop: " << env.error() << "\n";
    return 2;
  }
  const auto window_manager = e2e::start_window_manager(args);
  if (e2e::needs_window_manager(args) && !window_manager) return 2;
  const auto tray = e2e::start_xembed_tray(args);
  if (args.scenario == "tray" && !tray) return 2;
  std::optional<e2e::StandIns> helpers;
  if (args.scenario == "shell") {
    helpers = e2e::start_shell_stand_ins(args);
    if (!helpers) return 2;
  }
  if (args.scenario == "magic") {
    helpers.emplace();
    helpers->early_browser = e2e::start_early_browser(args);
    if (!helpers->early_browser) return 2;
  }
  std::vector<std::string_view> argv_views(argv, argv + argc);
  argv_views.emplace_back("--autostart");  // as at login: no first-run panel among the checks' own
  return e2e::run_application(args, argv_views, helpers ? std::move(*helpers) : e2e::StandIns{});
}

// Real keys: the whole application (the GTK host, the X11 desktop, the accessibility probe, the
// selection capture, PulseAudio) on a nested X server, used as a person uses it. Keys and the mouse
// come from the nested server's own devices (Xephyr's keyboard and mouse, driven from the outer
// display), so they count as typing, unlike XTest keys on the display itself. Each check reads
// what the program or its pages report: the pet window's place against the entry's rectangle,
// the pet page's wall state and shown key strikes, the events the page received, what reached the
// null sink, the entry's text, what reached a loopback model. Run it through run_realkeys.sh:
//   realkeys_desktop --out <folder>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/device/monitor_recorder.hpp"
#include "audio/device/sound_server.hpp"
#include "core/json_parse.hpp"
#include "e2e/child_process.hpp"
#include "e2e/page_checks.hpp"
#include "e2e/smoke_checks.hpp"
#include "platform/atspi/atspi_accessibility.hpp"
#include "platform/audio_out/alsa_output.hpp"
#include "platform/audio_out/pulse_output.hpp"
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
#include "support/command_output.hpp"
#include "support/mock_http_server.hpp"
#include "webapp/app_config.hpp"
#include "webapp/embedded_assets.hpp"

namespace pemo::e2e {
namespace {

using namespace std::chrono_literals;

// As in the program, the raw-input counters and their decoder outlive the desktop's watcher
// threads, which run until the process ends.
platform::RawInputCounters raw_input_counters;
sensing::RawInputDecoder raw_input{raw_input_counters};

constexpr const char* kSink = "pemo_test_sink";
// Where her feet are in her window when she sits on a rim: the entry's top edge is there.
constexpr int kSeatDepth = 180;

// What the typing entry application reports (tests/e2e/typing_entry_app.cpp).
struct EntryReport {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool focused = false;
  std::string text;
};

std::optional<EntryReport> read_entry(const std::filesystem::path& file) {
  std::ifstream in(file);
  EntryReport r;
  std::string focus;
  if (!(in >> r.x >> r.y >> r.width >> r.height >> focus)) return std::nullopt;
  r.focused = focus == "focused";
  in.ignore(1);
  std::getline(in, r.text);
  return r;
}

int run_tool(const std::string& line) { return std::system(line.c_str()); }

// The person at the outer display: xdotool there, into Xephyr's window.
class Person {
 public:
  explicit Person(std::string outer) : outer_(std::move(outer)) {}
  [[nodiscard]] bool present() const { return !outer_.empty(); }
  // At a person's pace: `delay_ms` from one key to the next. xdotool's `type` spends only half its
  // --delay on each character (a quarter held down, a quarter after the release; unlike `key`,
  // which waits the whole --delay), so it is asked for twice the pace wanted: asked for 250 ms it
  // typed a key every 125 ms, twice a person's speed.
  bool type(const std::string& letters, int delay_ms) {
    return xdotool("type --delay " + std::to_string(2 * delay_ms) + " '" + letters + "'");
  }
  bool keys(const std::string& chords) { return xdotool("key --delay 120 " + chords); }
  // Held for a moment and let go, as a person presses a shortcut.
  bool hold(const std::string& chord) { return xdotool("keydown " + chord + " sleep 0.3 keyup " + chord); }
  bool move_to(int x, int y) { return xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)); }
  bool press() { return xdotool("mousedown 1"); }
  bool release() { return xdotool("mouseup 1"); }

 private:
  bool xdotool(const std::string& steps) { return run_tool("DISPLAY=" + outer_ + " xdotool " + steps) == 0; }
  std::string outer_;
};

// Records, in the pet page, the key strikes, activity ticks and drag motions it receives and the
// strikes its character shows (the canvas's data-strike), for the checks to read back.
constexpr const char* kPageRecorder = R"(
  const r = (window.__realKeys ??= { strikes: [], ticks: [], shown: [], drags: [] });
  if (!r.listening) {
    r.listening = true;
    window.__PEMO_IPC__.listen('pemo://key-strike', (e) => r.strikes.push(e.payload));
    window.__PEMO_IPC__.listen('pemo://activity-tick', (e) => r.ticks.push(e.payload));
    window.__PEMO_IPC__.listen('pemo://pet-drag-motion', (e) => r.drags.push(e.payload));
    const canvas = document.querySelector('.pemo-pet-stage canvas');
    new MutationObserver(() => r.shown.push(canvas.dataset.strike)).observe(canvas, { attributeFilter: ['data-strike'] });
  }
  return true;)";

class RealKeysChecks : public PageChecks {
 public:
  RealKeysChecks(platform::gtk::GtkHost& host, std::filesystem::path out, sensing::FocusProbe& probe,
                 audio::testing::MonitorRecorder& monitor)
      : PageChecks(host),
        out_(std::move(out)),
        probe_(probe),
        monitor_(monitor),
        person_(std::getenv("PEMO_OUTER_DISPLAY") != nullptr ? std::getenv("PEMO_OUTER_DISPLAY") : "") {}

  void page_ready(std::string_view label) {
    const std::lock_guard lock(mutex_);
    ++ready_[std::string(label)];
  }

  int run_checks() {
    if (!person_.present()) {
      report(false, "PEMO_OUTER_DISPLAY names the outer display (run through run_realkeys.sh)");
      return summary();
    }
    std::unique_ptr<Child> entry_app;
    if (!warm_up(entry_app)) return summary();
    check_keys_come_from_xephyr();
    const std::string first = "the quick brown fox jumps over a lazy dog";  // 41 with its spaces
    if (!check_typing_perches(first.substr(0, 40))) return summary();
    check_pause_then_typing(first.substr(0, 40));
    check_copy_reaches_the_page();
    check_drag_off_the_rim_and_back();
    check_alt_e_casts_and_ctrl_z_undoes();
    return summary();
  }

 private:
  bool ready(const std::string& label) {
    const std::lock_guard lock(mutex_);
    return ready_[label] > 0;
  }

  std::filesystem::path entry_file() const { return out_ / "entry.txt"; }
  std::optional<EntryReport> entry() const { return read_entry(entry_file()); }

  std::optional<XWindowState> pet() {
    auto xid = host_.x_window("pet");
    if (!xid) return std::nullopt;
    auto state = query_x_window(*xid);
    return state ? std::optional<XWindowState>(*state) : std::nullopt;
  }

  // A value the pet page reports, as JSON text.
  std::string page(const std::string& expression) {
    return eval("pet", "return " + expression + ";").value_or("no answer");
  }
  std::string wall_state() { return page("document.querySelector('.pemo-pet-window')?.dataset.wallState ?? null"); }

  std::optional<core::json::Value> recorded(const std::string& list) {
    auto text = eval("pet", "return window.__realKeys?." + list + " ?? null;");
    if (!text) return std::nullopt;
    auto value = core::json::parse(*text);
    if (!value || !value->is_array()) return std::nullopt;
    return *value;
  }

  // Seated on the entry's rim: her feet on its top edge, her middle over it.
  static bool on_rim(const XWindowState& p, const EntryReport& e) {
    const int middle = p.x + p.width / 2;
    return p.viewable && std::abs(p.y + kSeatDepth - e.y) <= 3 && middle >= e.x && middle <= e.x + e.width;
  }
  bool pet_on_rim() {
    const auto p = pet();
    const auto e = entry();
    return p && e && on_rim(*p, *e);
  }
  std::string where() {
    const auto p = pet();
    const auto e = entry();
    std::ostringstream s;
    if (p) s << "the pet at (" << p->x << ", " << p->y << ") " << p->width << " x " << p->height;
    if (e) s << ", the entry at (" << e->x << ", " << e->y << ") " << e->width << " x " << e->height;
    s << ", wall state " << wall_state() << ", the process in front " << active_pid() << ", the mouse "
      << test::command_output("xdotool getmouselocation");
    const auto strikes = recorded("strikes").value_or(core::json::Value::array());
    const auto ticks = recorded("ticks").value_or(core::json::Value::array());
    s << "; the page received " << strikes.size() << " key strikes"
      << (strikes.empty() ? "" : " (the last " + strikes.back().dump() + ")") << " and " << ticks.size()
      << " activity ticks" << (ticks.empty() ? "" : " (the last " + ticks.back().dump() + ")") << "; drag motions "
      << recorded("drags").value_or(core::json::Value::array()).dump();
    return s.str();
  }

  // What a first start costs is paid here, each waited for until it answers, before any check:
  // the pages' first frames (WebKit, its fonts and software GL's shaders), the sound server and
  // the program's first stream, the typing application under openbox, the accessibility bus with
  // the application's tree on it.
  bool warm_up(std::unique_ptr<Child>& entry_app) {
    if (!wait_until(
            "warm: both pages signal ready", [&] { return ready("pet") && ready("optimizer"); }, 90s))
      return false;
    expect_eval("warm: the pet page draws its frames", "pet",
                "await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));"
                " return !!document.querySelector('.pemo-pet-stage canvas')?.dataset.clip;",
                "true");
    expect_eval("warm: the pet page records what it receives", "pet", kPageRecorder, "true");
    report(monitor_.recording(), "warm: the null sink's monitor is recorded");
    entry_app = std::make_unique<Child>(std::vector<std::string>{PEMO_TYPING_ENTRY_APP, entry_file().string()},
                                        out_ / "entry.log");
    if (!wait_until(
            "warm: the typing application is shown with the keyboard focus",
            [&] { return entry().value_or(EntryReport{}).focused; }, 60s))
      return false;
    // What the program takes for the application in front: _NET_ACTIVE_WINDOW, set by openbox.
    const auto pid = static_cast<std::uint32_t>(entry_app->pid());
    if (!wait_until(
            "warm: openbox makes it the active window", [&] { return active_pid() == std::to_string(pid); }, 30s))
      return false;
    const auto app_window = active_x_window().value_or(0);
    return wait_until(
        "warm: the accessibility bus answers with the application's entry",
        [&] {
          return probe_.request_focus_probe({pid, app_window, std::nullopt, false, 500}).input_found;
        },
        90s);
  }

  // The process of the window in front, as xdotool reads _NET_ACTIVE_WINDOW and its _NET_WM_PID.
  static std::string active_pid() {
    auto pid = test::command_output("xdotool getactivewindow getwindowpid 2>/dev/null");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    return pid;
  }

  void check_keys_come_from_xephyr() {
    const auto devices = test::command_output("xinput list --name-only");
    report(devices.find("Xephyr virtual keyboard") != std::string::npos,
           "the nested display's keyboard is Xephyr's own (xinput list)", devices);
  }

  // Types `letters` at a person's pace; true when the entry then holds `expected`.
  bool type_into_entry(const std::string& letters, const std::string& expected, const std::string& name) {
    person_.type(letters, 250);
    return wait_until(name + ": the entry holds the typed text",
                      [&] { return entry().value_or(EntryReport{}).text == expected; });
  }

  std::size_t count_of(const std::string& list) { return recorded(list).value_or(core::json::Value::array()).size(); }

  // The strikes the page received since `from` with state "peeking" (typed while perched), and the
  // wall taps her character showed since `from_shown`.
  void expect_typing_poses(const std::string& name, std::size_t from, std::size_t from_shown, std::size_t at_least) {
    std::size_t peeking = 0;
    const auto strikes = recorded("strikes").value_or(core::json::Value::array());
    for (std::size_t i = from; i < strikes.size(); ++i)
      peeking += strikes[i].value("state", std::string()) == "peeking" ? 1U : 0U;
    report(peeking >= at_least, name + ": the pet page receives the key strikes, typed on the rim",
           std::to_string(peeking) + " of " + std::to_string(strikes.size() - std::min(from, strikes.size())));
    std::size_t taps = 0;
    const auto shown = recorded("shown").value_or(core::json::Value::array());
    for (std::size_t i = from_shown; i < shown.size(); ++i)
      taps += shown[i].is_string() && shown[i].get<std::string>().starts_with("wall ") ? 1U : 0U;
    report(taps >= at_least, name + ": she shows them as taps on the rim",
           std::to_string(taps) + " wall taps of " + std::to_string(shown.size() - std::min(from_shown, shown.size())));
  }

  bool check_typing_perches(const std::string& letters) {
    auto& counters = raw_input_counters;
    const auto keys_before = counters.physical_keystrokes.load();
    const auto samples_before = monitor_.non_silent_samples();
    wait_until("the null sink is silent before the typing", [&] { return monitor_.silent_ms() > 500; });
    // A person starts typing after a quiet moment, and the first key of typing after 1.2 s of quiet
    // is what sends her to the box at once. Sensing starts afresh when the program arms it (late in
    // a slow start), so the quiet is counted from there: keys within 1.2 s of it leave her to find
    // the box only on a pass that a key happens to share.
    if (!wait_until(
            "the program senses input, quiet for 1.5 s (its activity ticks)", [&] { return idle_reported(1.5); }, 30s))
      return false;
    if (!type_into_entry(letters, letters, "40 characters at a person's pace")) return false;
    const auto keys = counters.physical_keystrokes.load() - keys_before;
    report(keys >= letters.size(), "the program counts them as a person's keys, not injected ones",
           std::to_string(keys) + " physical keys counted");
    if (!wait_until(
            "she perches on the entry's rim", [&] { return pet_on_rim(); }, 20s)) {
      std::cout << "  " << where() << "; " << keys << " physical keys, " << raw_input_counters.injected_inputs.load()
                << " injected\n";
      return false;
    }
    wait_until("the pet page reports her perched", [&] { return wall_state() == "\"perched\""; });
    expect_typing_poses("typing", 0, 0, 10);
    wait_until("the typing tones reach the null sink", [&] { return monitor_.non_silent_samples() > samples_before; });
    typed_ = letters;
    return true;
  }

  // The program's own word that it senses input and has seen none for `secs`: its last activity tick.
  bool idle_reported(double secs) {
    const auto ticks = recorded("ticks").value_or(core::json::Value::array());
    return !ticks.empty() && ticks.back().value("idleSecs", 0.0) >= secs;
  }

  void check_pause_then_typing(const std::string& typed) {
    wait_until(
        "a pause: the page's activity ticks report 2.5 s without input", [&] { return idle_reported(2.5); }, 20s);
    report(monitor_.silent_ms() > 1000, "no tones during the pause");
    report(pet_on_rim(), "she stays on the rim through the pause", where());
    const auto strikes = count_of("strikes");
    const auto shown = count_of("shown");
    const auto samples_before = monitor_.non_silent_samples();
    const std::string more = " and again";
    type_into_entry(more, typed + more, "typing again");
    expect_typing_poses("typing again", strikes, shown, 5);
    wait_until("typing again: its tones reach the null sink",
               [&] { return monitor_.non_silent_samples() > samples_before; });
    report(pet_on_rim(), "typing again: she is still on the rim", where());
    typed_ = typed + more;
  }

  // Pressed on her body and carried down off the rim (over the application), she follows the
  // mouse; carried back and let go over the rim, she sits on it again. The hand moves in steps, and
  // each step waits for her window to answer it, as a person's eye does.
  // Polls `done` for up to `limit` without reporting: true once it holds.
  template <class F>
  static bool settles(F done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  void check_drag_off_the_rim_and_back() {
    const auto start = pet();
    if (!start) return report(false, "the pet window can be read before the drag");
    const int grab_x = start->x + 90;
    const int grab_y = start->y + 110;
    const auto drags_before = count_of("drags");
    person_.move_to(grab_x, grab_y);
    // Over her transparent parts clicks go through her window; over her body it takes them, once
    // the loop has seen the pointer there.
    const auto xid = host_.x_window("pet").value_or(0);
    wait_until("the mouse over her body, her window takes the press", [&] {
      return input_shape_rectangles(xid).value_or(0) > 0 &&
             input_shape_rectangles(top_level_of(xid).value_or(0)).value_or(0) > 0;
    });
    person_.press();
    // The loop takes the press where it first sees the button down; moved from there a little at a
    // time, she slides along the rim with the mouse (a fifth of its way down).
    bool sliding = false;
    for (int dy = 10; dy <= 50 && !sliding; dy += 10) {
      person_.move_to(grab_x, grab_y + dy);
      sliding = settles([&] { return pet().value_or(*start).y > start->y; }, 2s);
    }
    report(sliding, "pressed and moved a little, she slides along the rim with the mouse", where());
    // She hangs from the point where the loop saw the press: her window keeps that distance from
    // the mouse once she is off the rim.
    person_.move_to(grab_x, grab_y + 100);
    int last_y = start->y;
    bool off = wait_until("carried 100 px down, she leaves the rim and comes to rest under the mouse", [&] {
      const auto p = pet();
      const bool resting = p && p->y >= start->y + 60 && p->y == last_y;
      if (p) last_y = p->y;
      return resting;
    });
    const int hang = pet().value_or(XWindowState{}).y - (grab_y + 100);
    const auto follows = [&](int dy) {
      person_.move_to(grab_x, grab_y + dy);
      return [&, dy] {
        const auto p = pet();
        return p && std::abs(p->y - (grab_y + dy + hang)) <= 6;
      };
    };
    for (const int dy : {150, 200}) {
      if (off) off = wait_until("carried " + std::to_string(dy) + " px down, she follows the mouse", follows(dy));
      if (!off) std::cout << "  " << where() << " (hanging " << hang << " px from the mouse)\n";
    }
    if (off) {
      wait_until("the pet page reports her off the rim, told of the drag",
                 [&] { return wall_state() != "\"perched\"" && count_of("drags") > drags_before; });
    }
    if (off) off = wait_until("carried back up, she follows", follows(100));
    person_.move_to(grab_x, grab_y);
    person_.release();
    if (!off) std::cout << "  " << where() << "\n";
    if (!wait_until(
            "let go over the rim, she sits on it again", [&] { return pet_on_rim(); }, 15s)) {
      std::cout << "  " << where() << "\n";
    }
    wait_until("the pet page reports her perched again", [&] { return wall_state() == "\"perched\""; });
  }

  void check_copy_reaches_the_page() {
    const auto ticks_before = count_of("ticks");
    person_.keys("ctrl+a ctrl+c");
    wait_until("Ctrl+C in the entry copies its text",
               [&] { return test::command_output("xclip -o -selection clipboard 2>/dev/null") == typed_; });
    if (!wait_until("the copy reaches the pet page (clipboardJustCopied)", [&] {
          const auto ticks = recorded("ticks").value_or(core::json::Value::array());
          for (std::size_t i = ticks_before; i < ticks.size(); ++i) {
            if (ticks[i].value("clipboardJustCopied", false)) return true;
          }
          return false;
        })) {
      std::cout << "  " << where() << "\n";
    }
  }

  // The optimizer's state as the pet page reads it (JSON text).
  std::string magic_state() {
    auto text = eval("pet", "return JSON.stringify(await window.__PEMO_IPC__.invoke('get_magic_state', {}));");
    auto value = text ? core::json::parse(*text) : std::unexpected(std::string());
    return value && value->is_string() ? value->get<std::string>() : text.value_or("no answer");
  }
  bool magic_in(const std::string& phase) {
    return magic_state().find("\"phase\":\"" + phase + "\"") != std::string::npos;
  }

  // A loopback model saved as the settings page saves a custom one, consent not yet given: the
  // first Alt+E in the entry asks for it, the second gives it and casts; the model's answer
  // replaces the entry's text, and Ctrl+Z, pressed while the undo is offered, puts it back.
  void check_alt_e_casts_and_ctrl_z_undoes() {
    test::MockHttpServer model;
    const std::string answer = "Describe the quick brown fox in one line.";
    model.push(test::ScriptedReply::text(
        200, "text/event-stream",
        R"(data: {"choices":[{"delta":{"content":")" + answer + "\"}}]}\n\ndata: [DONE]\n\n"));
    const auto saved =
        eval("pet", R"(return await window.__PEMO_IPC__.invoke('save_user_preferences', {preferences: {)"
                    R"(schemaVersion: 2, clientProfile: {modelSettings: {providerMode: "custom", )"
                    R"(customBaseUrl: ")" +
                        model.base_url() +
                        R"(/v1", customModelName: "loopback-model", customApiKey: "sk-loopback-test"}}}});)");
    report(saved.has_value(), "the settings page's record of a custom model is saved", saved ? "" : saved.error());
    person_.hold("alt+e");
    if (!wait_until("the first Alt+E in the entry asks for consent", [&] { return magic_in("awaiting_consent"); }))
      std::cout << "  the optimizer's state: " << magic_state() << "\n";
    person_.hold("alt+e");
    if (!wait_until(
            "the second gives it and casts: the entry's text goes to the model",
            [&] { return model.requests().size() == 1; }, 30s)) {
      std::cout << "  the optimizer's state: " << magic_state() << "\n";
      return;
    }
    const auto request = model.requests().front();
    report(request.body.find("loopback-model") != std::string::npos && request.body.find(typed_) != std::string::npos,
           "the request names the saved model and carries the entry's text", request.body.substr(0, 400));
    report(request.header("Authorization").value_or("") == "Bearer sk-loopback-test", "with the saved key");
    wait_until(
        "the model's answer replaces the entry's text", [&] { return entry().value_or(EntryReport{}).text == answer; },
        30s);
    wait_until("the undo is offered", [&] { return magic_in("success_undoable"); });
    person_.keys("ctrl+z");
    if (!wait_until("Ctrl+Z puts the entry's text back",
                    [&] { return entry().value_or(EntryReport{}).text == typed_; }))
      std::cout << "  the optimizer's state: " << magic_state() << "\n";
    report(model.requests().size() == 1, "nothing more reached the model");
  }

  std::filesystem::path out_;
  sensing::FocusProbe& probe_;
  audio::testing::MonitorRecorder& monitor_;
  Person person_;
  std::string typed_;
  std::mutex mutex_;
  std::map<std::string, int> ready_;
};

int run(const std::filesystem::path& out, std::span<const std::string_view> argv) {
  audio::testing::SoundServer sound;
  if (!sound.up()) {
    std::cerr << "realkeys_desktop: the PulseAudio server did not start\n";
    return 2;
  }
  audio::testing::MonitorRecorder monitor(sound.address(), kSink);
  RealKeysChecks* checks_ptr = nullptr;
  // As the program composes itself (src/app/linux_wiring.cpp), with the sound server above.
  auto clipboard = platform::x11::X11ClipboardOwner::start(raw_input_counters);
  auto created = platform::gtk::GtkHost::create(program_host_options([&](std::string_view label) {
    if (checks_ptr != nullptr) checks_ptr->page_ready(label);
  }));
  auto desktop = platform::x11::X11Desktop::connect();
  if (!created || !desktop || !clipboard) {
    std::cerr << "realkeys_desktop: no host, desktop or clipboard owner\n";
    return 2;
  }
  platform::gtk::GtkHost& host = **created;
  platform::atspi::AtspiAccessibility accessibility(raw_input);
  sensing::AccessibilityWorker focus_probe(accessibility, **desktop);
  auto selection = platform::x11::X11SelectionDesktop::connect(**clipboard);
  RealKeysChecks checks(host, out, focus_probe, monitor);
  checks_ptr = &checks;
  platform::SpawnProcessLauncher launcher;
  shell::Application application(
      {
          .host = host,
          .desktop = desktop->get(),
          .raw_input = raw_input,
          .build_configuration =
              [] {
                return std::expected<shell::AppConfiguration, std::string>(shell::AppConfiguration{
                    webapp::window_definitions(), webapp::make_asset_resolver(webapp::embedded_assets())});
              },
          .make_command_handler = [](shell::state::App& app) { return shell::commands::make_command_handler(app); },
          .runtime = nullptr,
          .audio_device = std::make_shared<platform::audio_out::PulseOutput>(
              platform::audio_out::PulseOptions{.server = sound.address()},
              std::make_shared<platform::audio_out::AlsaOutput>()),
          .audio_sender = std::nullopt,
          .secrets = nullptr,
          .agent_bridge_port = std::nullopt,
          .own_origins = {std::string(platform::gtk::kAppOrigin)},
          .releases = {},
          .launcher = launcher,
          .focus_probe = &focus_probe,
          .selection = selection ? selection->get() : nullptr,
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
  std::filesystem::path out = ".";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--out") out = argv[i + 1];
  }
  platform::gtk::prefer_cpu_rendering_without_gpu();  // drawn as the launcher has the program draw
  if (auto env = shell::prepare_environment(); !env) {
    std::cerr << "realkeys_desktop: " << env.error() << "\n";
    return 2;
  }
  std::vector<std::string_view> argv_views(argv, argv + argc);
  argv_views.emplace_back("--autostart");  // as at login: no first-run panel in front of the entry
  return e2e::run(out, argv_views);
}

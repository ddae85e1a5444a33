// The accessibility probe against a real GTK application on Xvfb with openbox and a session bus:
// the worker over AT-SPI finds the focused entry where GTK placed it, reads and writes its text,
// and refuses password fields and read-only views.
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "platform/atspi/atspi_accessibility.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "sensing/accessibility_worker.hpp"
#include "sensing/raw_input_decoder.hpp"
#include "support/command_output.hpp"

extern char** environ;

namespace pemo::platform::atspi {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::command_output;

// A program the test starts (looked up on the PATH), ended by its process id when the test is
// done with it; its standard error goes to `log` when one is named.
class Program {
 public:
  explicit Program(std::vector<std::string> argv, const fs::path& log = {}) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!log.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  [[nodiscard]] std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }

 private:
  pid_t pid_ = 0;
};

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 8000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

constexpr std::uint64_t kWait = 3000;  // generous: the desktop tests run beside others

// The desktop's accessibility switch (org.a11y.Status IsEnabled on the session's accessibility
// service), which the program's wake turns on; none when the service does not answer.
std::optional<bool> desktop_accessibility_on() {
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (session == nullptr) return std::nullopt;
  GVariant* reply =
      g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), G_VARIANT_TYPE("(v)"),
                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  g_object_unref(session);
  if (reply == nullptr) return std::nullopt;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const std::optional<bool> on = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)
                                     ? std::optional(g_variant_get_boolean(value) != 0)
                                     : std::nullopt;
  g_variant_unref(value);
  g_variant_unref(reply);
  return on;
}

// Turns the switch off, as on a desktop where it was never on.
void switch_desktop_accessibility_off() {
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (session == nullptr) return;
  GVariant* reply =
      g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                                  g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(FALSE)),
                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  g_object_unref(session);
}

class AtspiDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<std::string> argv = {"openbox", "--sm-disable"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawnp(&window_manager_, args[0], nullptr, nullptr, args.data(), environ) != 0) window_manager_ = 0;
    // Managing the screen once it announces itself on the root window.
    (void)eventually(
        [] { return command_output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; },
        30s);
  }
  static void TearDownTestSuite() {
    if (window_manager_ == 0) return;
    kill(window_manager_, SIGTERM);
    waitpid(window_manager_, nullptr, 0);
  }
  void SetUp() override {
    report_ = fs::temp_directory_path() / ("pemo-a11y-" + std::to_string(getpid()));
    fs::remove(report_);
    auto desktop = x11::X11Desktop::connect();
    ASSERT_TRUE(desktop);
    desktop_ = std::move(*desktop);
  }
  void TearDown() override { fs::remove(report_); }

  // Starts the app with `focus` and waits until its window is in front and has reported.
  std::unique_ptr<Program> start(const std::string& focus, const fs::path& log = {}) {
    auto app = std::make_unique<Program>(std::vector<std::string>{PEMO_A11Y_FORM_APP, focus, report_.string()}, log);
    EXPECT_TRUE(eventually([&] {
      const auto front = desktop_->foreground_window();
      return front && front->pid == app->pid() && fs::exists(report_) && fs::file_size(report_) > 0;
    }));
    return app;
  }
  std::array<int, 4> reported_entry() {
    std::array<int, 4> r{};
    std::ifstream(report_) >> r[0] >> r[1] >> r[2] >> r[3];
    return r;
  }
  sensing::FocusProbeResult probe(sensing::AccessibilityWorker& worker, std::uint32_t pid, bool want_text) {
    return worker.request_focus_probe({pid, 0, std::nullopt, want_text, kWait});
  }

  static inline pid_t window_manager_ = 0;
  fs::path report_;
  std::unique_ptr<x11::X11Desktop> desktop_;
  RawInputCounters raw_input_counters_;
  sensing::RawInputDecoder raw_input_{raw_input_counters_};
  AtspiAccessibility atspi_{raw_input_};
};

TEST_F(AtspiDesktop, a_worker_started_after_the_focus_moved_finds_the_entry_where_gtk_placed_it) {
  const auto app = start("entry");
  sensing::AccessibilityWorker worker(atspi_, *desktop_);
  sensing::FocusProbeResult r;
  ASSERT_TRUE(eventually([&] { return (r = probe(worker, app->pid(), true)).input_found; })) << "nothing found";
  const auto [x, y, w, h] = reported_entry();
  EXPECT_LE(std::abs(r.left - x), 2);
  EXPECT_LE(std::abs(r.top - y), 2);
  EXPECT_LE(std::abs(r.right - (x + w)), 2);
  EXPECT_LE(std::abs(r.bottom - (y + h)), 2);
  EXPECT_EQ(r.text, "entry text");
  // A probe for another process ignores the entry.
  EXPECT_FALSE(probe(worker, app->pid() + 100000, true).input_found);
}

TEST_F(AtspiDesktop, the_password_entry_vetoes_and_is_never_written) {
  const auto app = start("password");
  sensing::AccessibilityWorker worker(atspi_, *desktop_);
  ASSERT_TRUE(eventually([&] { return probe(worker, app->pid(), true).secure_input; }));
  EXPECT_FALSE(worker.set_focused_value(app->pid(), "typed", kWait));
}

TEST_F(AtspiDesktop, a_write_changes_the_entry_and_a_read_only_view_refuses_it) {
  {
    const auto app = start("entry");
    sensing::AccessibilityWorker worker(atspi_, *desktop_);
    ASSERT_TRUE(eventually([&] { return probe(worker, app->pid(), true).input_found; }));
    EXPECT_TRUE(worker.set_focused_value(app->pid(), "written back", kWait));
    EXPECT_TRUE(eventually([&] { return probe(worker, app->pid(), true).text == "written back"; }));
  }
  const auto app = start("readonly");
  sensing::AccessibilityWorker worker(atspi_, *desktop_);
  EXPECT_FALSE(worker.set_focused_value(app->pid(), "typed", kWait));
}

// The combo box's own entry and a multi-line view: each found, read and written like the entry.
TEST_F(AtspiDesktop, the_combo_box_entry_and_the_multi_line_view_are_found_read_and_written) {
  struct Case {
    const char* focus;
    const char* text;
  };
  for (const Case& c : {Case{"combo", "combo text"}, Case{"view", "line one\nline two"}}) {
    SCOPED_TRACE(c.focus);
    const auto app = start(c.focus);
    sensing::AccessibilityWorker worker(atspi_, *desktop_);
    sensing::FocusProbeResult r;
    ASSERT_TRUE(eventually([&] { return (r = probe(worker, app->pid(), true)).input_found; })) << "nothing found";
    EXPECT_FALSE(r.secure_input);
    EXPECT_EQ(r.text, c.text);
    EXPECT_TRUE(worker.set_focused_value(app->pid(), "written\nback", kWait));
    EXPECT_TRUE(eventually([&] { return probe(worker, app->pid(), true).text == "written\nback"; }));
  }
}

// GTK's bridge answers a call on an interface the asked element does not list with a critical on
// its application's standard error, many times a second while the probe follows the focus. Each
// control of the form focused in turn, probed as the loop probes it (the pointer resting on the
// menu bar, the entry, the views and the window's empty bottom, with and without a hint) and
// written: the form says nothing.
TEST_F(AtspiDesktop, the_form_is_asked_only_what_its_elements_offer) {
  const fs::path log = report_.string() + ".log";
  for (const char* focus : {"entry", "password", "view", "readonly", "combo", "menu"}) {
    SCOPED_TRACE(focus);
    {
      const auto app = start(focus, log);
      sensing::AccessibilityWorker worker(atspi_, *desktop_);
      const auto [x, y, w, h] = reported_entry();
      for (const int dy : {-20, h / 2, 3 * h, 6 * h, 400}) {
        (void)command_output("xdotool mousemove " + std::to_string(x + w / 2) + " " + std::to_string(y + dy));
        (void)probe(worker, app->pid(), true);
        (void)worker.request_focus_probe({app->pid(), 0, sensing::Point{x + w / 2.0, y + dy + 0.0}, false, kWait});
      }
      (void)worker.set_focused_value(app->pid(), "typed", kWait);
    }
    std::ifstream in(log);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said.find("CRITICAL"), std::string::npos) << said.substr(0, 600);
  }
  fs::remove(log);
}

TEST_F(AtspiDesktop, an_open_menu_gives_focus_in_popup) {
  const auto app = start("menu");
  sensing::AccessibilityWorker worker(atspi_, *desktop_);
  EXPECT_TRUE(eventually([&] { return probe(worker, app->pid(), false).focus_in_popup; }));
}

// Debian's Chromium on a page whose textarea has the focus, in a profile of its own; with
// `accessibility` it exposes the page's elements (--force-renderer-accessibility).
class ChromiumPage : public AtspiDesktop {
 protected:
  // Chromium's first start on a machine builds its font and profile caches, which can take longer
  // than a check's wait: a headless run on the same page pays it before the checks start.
  static void SetUpTestSuite() {
    AtspiDesktop::SetUpTestSuite();
    const fs::path folder = fs::temp_directory_path() / ("pemo-chromium-warm-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "page.html") << "<!doctype html><title>warm page</title><textarea>warm</textarea>";
    (void)command_output("chromium --headless --no-sandbox --no-first-run --disable-gpu --user-data-dir=" +
                         (folder / "profile").string() + " --dump-dom file://" + (folder / "page.html").string() +
                         " 2>/dev/null");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::unique_ptr<Program> start_chromium(bool accessibility) {
    const fs::path folder = fs::temp_directory_path() / ("pemo-chromium-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    folder_ = folder;
    std::ofstream(folder / "page.html") << "<!doctype html><title>probe page</title>"
                                           "<textarea autofocus cols=40 rows=4>chromium text</textarea>";
    std::vector<std::string> argv = {"chromium",
                                     "--no-sandbox",
                                     "--no-first-run",
                                     "--no-default-browser-check",
                                     "--disable-gpu",
                                     "--user-data-dir=" + (folder / "profile").string(),
                                     "--window-position=100,100",
                                     "--window-size=800,600"};
    if (accessibility) argv.emplace_back("--force-renderer-accessibility");
    argv.push_back("file://" + (folder / "page.html").string());
    auto browser = std::make_unique<Program>(argv);
    EXPECT_TRUE(eventually(
        [&] {
          const auto front = desktop_->foreground_window();
          return front && front->pid == browser->pid();
        },
        60s))
        << "Chromium's window did not come to the front";
    // Its window is named for the page once the page has loaded in it.
    EXPECT_TRUE(eventually(
        [&] {
          const auto front = desktop_->foreground_window();
          return front &&
                 command_output("xdotool getwindowname " + std::to_string(front->id)).starts_with("probe page");
        },
        60s))
        << "Chromium did not load the page";
    return browser;
  }
  // What a connection of its own finds focused now: said when a probe fails, to tell a focus the
  // worker followed and kept from a page that exposed nothing.
  static std::string fresh_search_finds() {
    RawInputCounters counters;
    sensing::RawInputDecoder raw_input(counters);
    AtspiAccessibility fresh(raw_input);
    if (!fresh.connect()) return "no accessibility bus";
    std::string found = "nothing focused";
    if (const auto element = fresh.focused_element()) {
      const auto facts = element->facts();
      found = "kind " + std::to_string(static_cast<int>(facts.kind)) + ", pid " + std::to_string(facts.pid) +
              ", role '" + facts.aria_role + "', class '" + facts.class_name + "', focused " +
              (facts.focused ? "yes" : "no") + ", text " + element->text(40).value_or("(none)");
    }
    fresh.disconnect();
    return found;
  }
  void TearDown() override {
    AtspiDesktop::TearDown();
    // Chromium's helper processes may still write into the profile while it goes: a file that
    // vanishes under the removal is no failure of the test.
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(ChromiumPage, with_renderer_accessibility_its_textarea_is_read_but_not_written) {
  sensing::AccessibilityWorker worker(atspi_, *desktop_);
  // As the loop does when the first application comes to the front (whichever it is: the wake
  // switches the desktop's accessibility on for all): on before the browser starts, so the
  // browser joins the accessibility bus as it starts.
  worker.wake_accessibility(static_cast<std::uint32_t>(getpid()));
  ASSERT_TRUE(eventually([] { return desktop_accessibility_on() == true; }, 10s))
      << "the wake did not switch the desktop's accessibility on";
  const auto browser = start_chromium(true);
  sensing::FocusProbeResult r;
  const bool read = eventually([&] { return (r = probe(worker, browser->pid(), true)).text == "chromium text"; }, 30s);
  EXPECT_TRUE(read) << "found " << r.input_found << ", text " << r.text.value_or("(none)") << "; Chromium's pid "
                    << browser->pid() << "; a fresh search finds " << (read ? "" : fresh_search_finds());
  EXPECT_TRUE(r.input_found);
  EXPECT_FALSE(r.secure_input);
  // Chromium offers no editable text: the write answers false (the caller pastes instead).
  EXPECT_FALSE(worker.set_focused_value(browser->pid(), "typed", kWait));
}

// A browser that was already running when the desktop's accessibility was first switched on keeps
// it off until its restart: the probe reads no text there (the in-place optimizer then copies it).
TEST_F(ChromiumPage, started_before_the_desktops_accessibility_was_on_it_shows_the_probe_no_text) {
  switch_desktop_accessibility_off();
  ASSERT_TRUE(eventually([] { return desktop_accessibility_on() == false; }, 10s));
  const auto browser = start_chromium(false);
  sensing::AccessibilityWorker worker(atspi_, *desktop_);
  worker.wake_accessibility(browser->pid());
  ASSERT_TRUE(eventually([] { return desktop_accessibility_on() == true; }, 10s));
  const auto r = probe(worker, browser->pid(), true);
  EXPECT_EQ(r.text.value_or(""), "") << "found " << r.input_found;
}

// A bus of the test's own standing in for the accessibility bus, on which no registry runs until
// the test starts one; ended by its process id.
class PrivateBus {
 public:
  PrivateBus() {
    std::istringstream out(command_output("dbus-daemon --session --fork --print-address=1 --print-pid=1"));
    out >> address_ >> pid_;
  }
  ~PrivateBus() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  [[nodiscard]] const std::string& address() const { return address_; }

 private:
  std::string address_;
  pid_t pid_ = 0;
};

// A registry that comes late: on its own thread, it takes the registry's name on `address` and
// counts the focus-event registrations it is sent.
class LateRegistry {
 public:
  explicit LateRegistry(const std::string& address) : thread_([this, address] { serve(address); }) {}
  ~LateRegistry() {
    while (loop_.load() == nullptr && !failed_.load()) std::this_thread::sleep_for(10ms);
    if (GMainLoop* loop = loop_.load()) g_main_loop_quit(loop);
    thread_.join();
  }
  LateRegistry(const LateRegistry&) = delete;
  LateRegistry& operator=(const LateRegistry&) = delete;
  [[nodiscard]] int focus_registrations() const { return focus_registrations_.load(); }

 private:
  static constexpr const char* kInterface =
      "<node><interface name='org.a11y.atspi.Registry'>"
      "<method name='RegisterEvent'><arg type='s'/><arg type='as'/><arg type='s'/></method>"
      "<method name='DeregisterEvent'><arg type='s'/></method>"
      "</interface></node>";

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    if (std::string_view(method) == "RegisterEvent") {
      const gchar* event = nullptr;
      g_variant_get_child(parameters, 0, "&s", &event);
      if (std::string_view(event) == "object:state-changed:focused")
        static_cast<LateRegistry*>(self)->focus_registrations_.fetch_add(1);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void serve(const std::string& address) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
    GVariant* owned = nullptr;
    if (bus != nullptr && node != nullptr &&
        g_dbus_connection_register_object(bus, "/org/a11y/atspi/registry", node->interfaces[0], &vtable, this, nullptr,
                                          nullptr) != 0) {
      owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "RequestName", g_variant_new("(su)", "org.a11y.atspi.Registry", 0u),
                                          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    }
    if (owned != nullptr) {
      g_variant_unref(owned);
      GMainLoop* loop = g_main_loop_new(context, FALSE);
      loop_.store(loop);
      g_main_loop_run(loop);
      g_main_loop_unref(loop);
    } else {
      failed_.store(true);
    }
    if (node != nullptr) g_dbus_node_info_unref(node);
    if (bus != nullptr) g_object_unref(bus);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::atomic<int> focus_registrations_{0};
  std::atomic<GMainLoop*> loop_{nullptr};
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

// The worker can connect before the desktop's registry answers (it is started on demand, and the
// program now connects at its start): the focus events are asked for once it does, or the focus
// would be searched for, never followed, for the program's whole run.
TEST(AtspiRegistry, focus_events_are_asked_for_once_a_late_registry_answers) {
  const PrivateBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  ASSERT_EQ(setenv("AT_SPI_BUS_ADDRESS", bus.address().c_str(), 1), 0);
  const std::unique_ptr<const char, void (*)(const char*)> restore("AT_SPI_BUS_ADDRESS",
                                                                   [](const char* name) { unsetenv(name); });
  RawInputCounters counters;
  sensing::RawInputDecoder raw_input(counters);
  AtspiAccessibility atspi(raw_input);
  ASSERT_TRUE(atspi.connect());
  atspi.serve_events();
  {
    const LateRegistry registry(bus.address());
    EXPECT_TRUE(eventually([&] {
      atspi.serve_events();
      return registry.focus_registrations() == 1;
    })) << "the focus events were not asked for again";
    atspi.disconnect();
  }
}

}  // namespace
}  // namespace pemo::platform::atspi

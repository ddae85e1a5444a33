// The selection capture on a real X server (Xvfb with openbox): a GTK entry gives its text through
// Ctrl+A and Ctrl+C, the earlier clipboard owner's content (xclip's text or image) is served again
// afterwards, and no key reaches a window that is not the capture's target or is a terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/raw_input.hpp"
#include "platform/x11/x11_clipboard_owner.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "platform/x11/x11_selection_desktop.hpp"
#include "sensing/selection_capture.hpp"
#include "support/command_output.hpp"

extern char** environ;

namespace pemo::platform::x11 {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::command_output;

// A helper program, ended by its process id when the test is done with it.
class Child {
 public:
  explicit Child(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = 0;
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] bool running() {
    if (pid_ == 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = 0;
    return pid_ != 0;
  }
  void stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

std::string clipboard_as(const std::string& target) {
  return command_output("xclip -o -selection clipboard -t " + target + " 2>/dev/null");
}

// Records the shortcuts that reach the real desktop, and can act right after one. The capture
// gives the target 400 ms to answer Ctrl+C, as on a user's desktop; a loaded test machine can take
// longer, so once Ctrl+C is sent the capture's pauses wait for the clipboard to change (up to
// 10 s) and its next poll finds the copy: what is checked is what it does with the copy.
class WatchedSelection final : public SelectionDesktop {
 public:
  explicit WatchedSelection(SelectionDesktop& inner) : inner_(inner) {}
  bool modifier_down() override { return inner_.modifier_down(); }
  void release_modifiers() override { inner_.release_modifiers(); }
  std::uint64_t clipboard_sequence() override { return inner_.clipboard_sequence(); }
  std::expected<ClipboardBackup, BackupFailure> backup_clipboard(std::uint64_t cap) override {
    return inner_.backup_clipboard(cap);
  }
  bool send_ctrl_chord(char letter) override {
    sent.push_back(letter);
    if (letter == 'c') sequence_before_copy_ = inner_.clipboard_sequence();
    const bool ok = inner_.send_ctrl_chord(letter);
    if (after_chord) after_chord(letter);
    return ok;
  }
  std::optional<std::string> read_clipboard_text() override { return inner_.read_clipboard_text(); }
  bool restore_clipboard(ClipboardBackup backup, std::uint64_t sequence) override {
    return inner_.restore_clipboard(std::move(backup), sequence);
  }
  void sleep_ms(std::uint32_t ms) override {
    if (sequence_before_copy_) {
      const auto before = *std::exchange(sequence_before_copy_, std::nullopt);
      if (eventually([&] { return inner_.clipboard_sequence() != before; }, 10s)) return;
    }
    inner_.sleep_ms(ms);
  }

  std::vector<char> sent;
  std::function<void(char)> after_chord;

 private:
  SelectionDesktop& inner_;
  std::optional<std::uint64_t> sequence_before_copy_;
};

// A clipboard manager in the ICCCM manner: on SAVE_TARGETS it copies the clipboard's text, then
// answers the request.
class FakeClipboardManager {
 public:
  FakeClipboardManager() : c_(xcb_connect(nullptr, nullptr)) {
    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    manager_ = atom("CLIPBOARD_MANAGER");
    xcb_set_selection_owner(c_, window_, manager_, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeClipboardManager() {
    stop_ = true;
    thread_.join();
    xcb_disconnect(c_);
  }
  FakeClipboardManager(const FakeClipboardManager&) = delete;
  FakeClipboardManager& operator=(const FakeClipboardManager&) = delete;
  [[nodiscard]] std::string kept() {
    const std::lock_guard lock(mutex_);
    return kept_;
  }

 private:
  xcb_atom_t atom(std::string_view name) {
    auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, name.size(), name.data()), nullptr);
    const auto value = reply->atom;
    std::free(reply);
    return value;
  }
  xcb_generic_event_t* next_event() {
    while (!stop_) {
      if (auto* event = xcb_poll_for_event(c_)) return event;
      std::this_thread::sleep_for(5ms);
    }
    return nullptr;
  }
  std::string copy_clipboard_text() {
    const auto property = atom("KEPT");
    xcb_convert_selection(c_, window_, atom("CLIPBOARD"), atom("UTF8_STRING"), property, XCB_CURRENT_TIME);
    xcb_flush(c_);
    while (auto* event = next_event()) {
      const bool notified = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
      std::free(event);
      if (!notified) continue;
      auto* reply =
          xcb_get_property_reply(c_, xcb_get_property(c_, 1, window_, property, XCB_ATOM_ANY, 0, 1 << 20), nullptr);
      std::string text(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
      std::free(reply);
      return text;
    }
    return {};
  }
  void serve() {
    while (auto* event = next_event()) {
      if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
        const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
        auto text = copy_clipboard_text();
        {
          const std::lock_guard lock(mutex_);
          kept_ = std::move(text);
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        xcb_send_event(c_, 0, request.requestor, 0, reinterpret_cast<const char*>(&notify));
        xcb_flush(c_);
      }
      std::free(event);
    }
  }

  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
  xcb_atom_t manager_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string kept_;
  std::thread thread_;
};

class SelectionCaptureDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Managing the screen once it announces itself on the root window. On a loaded machine openbox
    // now and then gives up at once on a display that every other client reaches: start it again.
    const auto announced = [] {
      return command_output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
      delete window_manager_;
      window_manager_ = new Child({"openbox", "--sm-disable"});
      if (eventually([&] { return announced() || !window_manager_->running(); }, 30s) && announced()) return;
    }
  }
  static void TearDownTestSuite() {
    delete window_manager_;
    window_manager_ = nullptr;
  }
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pemo-capture-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    auto desktop = X11Desktop::connect();
    auto owner = X11ClipboardOwner::start(counters_);
    ASSERT_TRUE(desktop && owner);
    desktop_ = std::move(*desktop);
    owner_ = std::move(*owner);
    auto selection = X11SelectionDesktop::connect(*owner_);
    ASSERT_TRUE(selection);
    selection_ = std::move(*selection);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The earlier owner: xclip serving `bytes` as `target`, in the foreground so its pid is known.
  std::unique_ptr<Child> earlier_owner(const std::string& bytes, const std::string& target) {
    const auto file = dir_ / "earlier";
    std::ofstream(file, std::ios::binary) << bytes;
    auto child = std::make_unique<Child>(
        std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i", file.string()});
    EXPECT_TRUE(eventually([&] { return clipboard_as(target) == bytes; }));
    return child;
  }
  // Waits until `app`'s window is the active one and, for an entry, until the entry has the
  // focus and nothing pending.
  std::optional<sensing::CaptureTarget> in_front(Child& app) {
    const auto ready = ready_files_.find(app.pid());
    if (!eventually([&] {
          const auto front = desktop_->foreground_window();
          return front && front->pid == static_cast<std::uint32_t>(app.pid()) &&
                 (ready == ready_files_.end() || fs::exists(ready->second));
        })) {
      return std::nullopt;
    }
    const auto front = desktop_->foreground_window();
    return sensing::CaptureTarget{front->id, front->pid};
  }
  std::unique_ptr<Child> entry_app(const std::string& text, const std::string& title = "capture entry") {
    const auto ready = dir_ / ("ready-" + std::to_string(ready_files_.size()));
    auto app = std::make_unique<Child>(std::vector<std::string>{PEMO_CAPTURE_ENTRY_APP, text, title, ready.string()});
    ready_files_[app->pid()] = ready;
    return app;
  }

  static inline Child* window_manager_ = nullptr;
  fs::path dir_;
  std::map<pid_t, fs::path> ready_files_;
  std::unique_ptr<X11Desktop> desktop_;
  RawInputCounters counters_;  // the owner counts its changes of owner here
  std::unique_ptr<X11ClipboardOwner> owner_;
  std::unique_ptr<X11SelectionDesktop> selection_;
};

TEST_F(SelectionCaptureDesktop, returns_the_entrys_text_and_serves_the_earlier_text_again) {
  const auto xclip = earlier_owner("earlier clipboard text", "UTF8_STRING");
  const auto app = entry_app("captured words");
  const auto target = in_front(*app);
  ASSERT_TRUE(target);
  WatchedSelection watched(*selection_);
  const auto result = sensing::capture_selected_text(watched, *desktop_, *target);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->value_or("<none>"), "captured words");
  EXPECT_FALSE(xclip->running());  // the entry's copy took the clipboard from it
  EXPECT_EQ(clipboard_as("UTF8_STRING"), "earlier clipboard text");
}

TEST_F(SelectionCaptureDesktop, the_backup_holds_each_listed_form_once_with_its_bytes) {
  const auto xclip = earlier_owner("listed text", "UTF8_STRING");
  const auto listed = clipboard_as("TARGETS");  // one target name a line
  const auto backup = selection_->backup_clipboard(kClipboardBackupCap);
  ASSERT_TRUE(backup.has_value());
  ASSERT_EQ(backup->size(), 1U) << listed;
  EXPECT_EQ(backup->front(), (ClipboardEntry{"UTF8_STRING", "UTF8_STRING", 8, "listed text"}));
}

TEST_F(SelectionCaptureDesktop, an_image_on_the_clipboard_is_served_again_byte_for_byte) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  for (int i = 0; i < 300000; ++i) png.push_back(static_cast<char>((i * 7919) & 0xFF));  // pieces: INCR
  const auto xclip = earlier_owner(png, "image/png");
  const auto app = entry_app("words beside a picture");
  const auto target = in_front(*app);
  ASSERT_TRUE(target);
  WatchedSelection watched(*selection_);
  const auto result = sensing::capture_selected_text(watched, *desktop_, *target);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->value_or("<none>"), "words beside a picture");
  EXPECT_TRUE(clipboard_as("image/png") == png);
}

TEST_F(SelectionCaptureDesktop, a_focus_switch_before_the_copy_sends_no_more_keys) {
  const auto xclip = earlier_owner("kept", "UTF8_STRING");
  const auto other = entry_app("other window", "other entry");
  ASSERT_TRUE(in_front(*other));
  const auto app = entry_app("not to be copied");
  const auto target = in_front(*app);
  ASSERT_TRUE(target);
  const auto other_window = [&] {
    for (const auto id : desktop_->windows_from_top(64)) {
      const auto w = desktop_->window(id);
      if (w && w->pid == static_cast<std::uint32_t>(other->pid())) return id;
    }
    return std::uint64_t{0};
  }();
  ASSERT_NE(other_window, 0U);
  WatchedSelection watched(*selection_);
  watched.after_chord = [&](char letter) {
    if (letter != 'a') return;
    ASSERT_TRUE(desktop_->activate(other_window));
    ASSERT_TRUE(eventually([&] {
      const auto front = desktop_->foreground_window();
      return front && front->id == other_window;
    }));
  };
  const auto result = sensing::capture_selected_text(watched, *desktop_, *target);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, std::nullopt);
  EXPECT_EQ(watched.sent, std::vector<char>{'a'});
  EXPECT_TRUE(xclip->running());
  EXPECT_EQ(clipboard_as("UTF8_STRING"), "kept");
}

TEST_F(SelectionCaptureDesktop, an_xterm_whose_shell_traps_interrupts_is_never_interrupted) {
  const auto trapped = dir_ / "interrupted";
  const auto ready = dir_ / "ready";
  const std::string script =
      "trap 'echo INT >> " + trapped.string() + "' INT; touch " + ready.string() + "; while :; do sleep 0.1; done";
  Child xterm({"xterm", "-e", "sh", "-c", script});
  ASSERT_TRUE(eventually([&] { return fs::exists(ready); }));
  const auto target = in_front(xterm);
  ASSERT_TRUE(target);
  WatchedSelection watched(*selection_);
  const auto result = sensing::capture_selected_text(watched, *desktop_, *target);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, std::nullopt);
  EXPECT_TRUE(watched.sent.empty());
  EXPECT_FALSE(fs::exists(trapped));

  // The trap does fire on a Ctrl+C that reaches the terminal, once: for this one, none before it.
  ASSERT_TRUE(selection_->send_ctrl_chord('c'));
  EXPECT_TRUE(eventually([&] { return fs::exists(trapped); }));
  std::ifstream lines(trapped);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lines), {}), "INT\n");
}

TEST_F(SelectionCaptureDesktop, alt_held_past_the_wait_leaves_everything_alone) {
  const auto xclip = earlier_owner("untouched", "UTF8_STRING");
  const auto app = entry_app("text");
  const auto target = in_front(*app);
  ASSERT_TRUE(target);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const auto* setup = xcb_get_setup(c);
  const auto first = setup->min_keycode;
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
  auto* map = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr);
  std::uint8_t alt = 0;
  for (int i = 0; i < count && alt == 0; ++i) {
    if (xcb_get_keyboard_mapping_keysyms(map)[i * map->keysyms_per_keycode] == 0xffe9) alt = first + i;
  }
  std::free(map);
  ASSERT_NE(alt, 0);
  xcb_test_fake_input(c, XCB_KEY_PRESS, alt, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  WatchedSelection watched(*selection_);
  const auto started = std::chrono::steady_clock::now();
  const auto result = sensing::capture_selected_text(watched, *desktop_, *target);
  const auto waited = std::chrono::steady_clock::now() - started;
  xcb_test_fake_input(c, XCB_KEY_RELEASE, alt, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), sensing::CaptureError::modifier_held);
  EXPECT_GE(waited, 600ms);
  EXPECT_TRUE(watched.sent.empty());
  EXPECT_TRUE(xclip->running());
}

TEST_F(SelectionCaptureDesktop, the_programs_own_text_is_served_until_another_owner_comes) {
  ASSERT_TRUE(owner_->serve_text("from the program"));
  EXPECT_EQ(clipboard_as("UTF8_STRING"), "from the program");
  EXPECT_EQ(clipboard_as("text/plain\\;charset=utf-8"), "from the program");
  const auto before = owner_->sequence();
  auto& counters = counters_;
  const auto changes_before = counters.clipboard_changes.load();
  const auto xclip = earlier_owner("someone else", "UTF8_STRING");
  EXPECT_TRUE(eventually([&] { return owner_->sequence() > before; }));
  EXPECT_EQ(clipboard_as("UTF8_STRING"), "someone else");
  EXPECT_TRUE(counters.clipboard_watched.load());
  EXPECT_GT(counters.clipboard_changes.load(), changes_before) << "the companion's counter sees the copy too";
}

TEST_F(SelectionCaptureDesktop, at_exit_a_clipboard_manager_is_asked_to_keep_the_text) {
  ASSERT_TRUE(owner_->serve_text("keep me after exit"));
  FakeClipboardManager manager;
  const auto started = std::chrono::steady_clock::now();
  selection_.reset();
  owner_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);  // the manager's answer ends the wait
  EXPECT_EQ(manager.kept(), "keep me after exit");
}

}  // namespace
}  // namespace pemo::platform::x11

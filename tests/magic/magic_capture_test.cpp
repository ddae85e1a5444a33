#include "magic/magic_capture.hpp"

#include <gtest/gtest.h>

#include "fake_magic_services.hpp"

using namespace pemo;
using namespace pemo::magic;
using test::FakeMagicServices;

namespace {

sensing::ForegroundTarget probed_box() {
  sensing::ForegroundTarget t;
  t.app = "gedit";
  t.pid = 42;
  t.window_id = 7;
  t.input_found = true;
  return t;
}

bool typed_keys(const FakeMagicServices& s) {
  return std::ranges::any_of(s.steps, [](const std::string& step) { return step.starts_with("capture"); });
}

TEST(MagicCapture, keys_are_typed_whenever_the_probe_read_no_text_except_where_refused) {
  struct Case {
    const char* name;
    std::function<void(sensing::ForegroundTarget&)> probe;
    sensing::CaptureResult selection;
    std::optional<std::string_view> code;  // none: captured
    std::string text;
    bool keys;
  };
  const Case cases[] = {
      {"read by the probe", [](auto& t) { t.text = " hi "; }, std::nullopt, std::nullopt, " hi ", false},
      {"terminal",
       [](auto& t) {
         t.terminal = true;
         t.input_found = false;
       },
       std::optional<std::string>("x"), kCaptureBlocked, "", false},
      {"password field", [](auto& t) { t.secure_input = true; }, std::optional<std::string>("x"), kCaptureBlocked, "",
       false},
      {"nothing in front", [](auto& t) { t = {}; }, std::optional<std::string>("x"), kCaptureNoExternalWindow, "",
       false},
      // No accessibility answer at all (Chromium or Electron without their switch): copied.
      {"unknown element", [](auto& t) { t.input_found = false; }, std::optional<std::string>("some text"), std::nullopt,
       "some text", true},
      {"unknown element, copy gives nothing", [](auto& t) { t.input_found = false; }, std::optional<std::string>(),
       kCaptureEmptyInput, "", true},
      {"one character read, copy succeeds", [](auto& t) { t.text = " x "; }, std::optional<std::string>(" copied "),
       std::nullopt, " copied ", true},
      {"unreadable editable box", [](auto&) {}, std::optional<std::string>("你好"), std::nullopt, "你好", true},
      {"copy gives one character", [](auto&) {}, std::optional<std::string>(" x\n"), kCaptureEmptyInput, "", true},
      {"copy gives nothing", [](auto&) {}, std::optional<std::string>(), kCaptureEmptyInput, "", true},
      {"modifier held", [](auto&) {}, std::unexpected(sensing::CaptureError::modifier_held), kCaptureModifierHeld, "",
       true},
      {"clipboard busy", [](auto&) {}, std::unexpected(sensing::CaptureError::clipboard_busy), kCaptureClipboardBusy,
       "", true},
  };
  for (const auto& c : cases) {
    FakeMagicServices s;
    auto box = probed_box();
    c.probe(box);
    s.probes = {box};
    s.selection = c.selection;
    const auto result = capture_magic_input(s);
    EXPECT_EQ(typed_keys(s), c.keys) << c.name;
    if (c.code) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), *c.code) << c.name;
      continue;
    }
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->text, c.text) << c.name;
    EXPECT_EQ(result->target, (MagicTarget{"gedit", 7, 42})) << c.name;
  }
}

TEST(MagicCapture, keys_are_typed_only_after_the_clipboard_and_keystrokes_are_marked_as_the_programs_own) {
  FakeMagicServices s;
  s.probes = {probed_box()};
  s.selection = std::optional<std::string>("copied text");
  ASSERT_TRUE(capture_magic_input(s));
  EXPECT_EQ(s.steps, (std::vector<std::string>{"probe", "mark", "suppress 700", "capture 42/7"}));
}

// While the shortcut's keys are held its key grab takes the focus from the application; it shows
// its input box again a moment after they are let go.
TEST(MagicCapture, the_box_is_read_once_the_shortcut_is_let_go_and_the_application_has_its_focus_back) {
  FakeMagicServices s;
  auto unfocused = probed_box();
  unfocused.input_found = false;
  auto box = probed_box();
  box.text = "refactor the parser";
  s.probes = {unfocused, unfocused, box};
  const auto result = capture_magic_input(s);
  EXPECT_EQ(s.shortcut_release_waits, 1);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text, "refactor the parser");
  EXPECT_EQ(s.steps, (std::vector<std::string>{"probe", "sleep 50", "probe", "sleep 50", "probe"}));
}

TEST(MagicCapture, a_window_without_an_input_box_is_probed_a_bounded_number_of_times) {
  FakeMagicServices s;
  auto unfocused = probed_box();
  unfocused.input_found = false;
  s.probes = {unfocused};
  const Instant started = s.clock;
  const auto result = capture_magic_input(s);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kCaptureEmptyInput);
  EXPECT_EQ(std::ranges::count(s.steps, std::string("probe")), 5);
  EXPECT_EQ(s.clock - started, 200 * test::kFakeMs);
}

TEST(MagicCapture, a_nameless_application_is_shown_as_App) {
  FakeMagicServices s;
  auto box = probed_box();
  box.app = "";
  box.text = "some text";
  s.probes = {box};
  const auto result = capture_magic_input(s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->target.app_name, "App");
}

TEST(MagicDelivery, the_same_box_takes_the_value_and_any_other_gets_the_clipboard) {
  struct Case {
    const char* name;
    std::function<void(sensing::ForegroundTarget&)> probe;
    std::optional<std::uint32_t> target_window;
    DeliveryOutcome outcome;
  };
  const Case cases[] = {
      {"same box", [](auto&) {}, 7, DeliveryOutcome::written_back},
      {"another window of the process", [](auto& t) { t.window_id = 8; }, 7, DeliveryOutcome::copied},
      {"target without window", [](auto& t) { t.window_id = 8; }, std::nullopt, DeliveryOutcome::written_back},
      {"another process", [](auto& t) { t.pid = 43; }, 7, DeliveryOutcome::copied},
      {"nothing in front", [](auto& t) { t = {}; }, 7, DeliveryOutcome::copied},
      {"terminal now", [](auto& t) { t.terminal = true; }, 7, DeliveryOutcome::copied},
  };
  for (const auto& c : cases) {
    FakeMagicServices s;
    auto box = probed_box();
    c.probe(box);
    s.probes = {box};
    const auto outcome = deliver_magic_output(s, {"gedit", c.target_window, 42}, "result");
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(s.steps.at(1), "mark") << c.name;
    EXPECT_EQ(outcome == DeliveryOutcome::written_back ? s.focused_value : s.clipboard, "result") << c.name;
    EXPECT_FALSE(typed_keys(s)) << c.name;
  }
}

TEST(MagicDelivery, a_failed_clipboard_write_is_a_failure) {
  FakeMagicServices s;
  s.probes = {probed_box()};
  s.accepts_value = false;
  s.clipboard_error = "busy";
  EXPECT_EQ(deliver_magic_output(s, {"gedit", 7, 42}, "result"), DeliveryOutcome::failed);
  EXPECT_EQ(s.steps, (std::vector<std::string>{"probe", "mark", "set_value 42 120", "clipboard"}));
}

}  // namespace

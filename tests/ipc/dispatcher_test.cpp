#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <stdexcept>

#include "core/guarded.hpp"
#include "core/runtime.hpp"
#include "ipc/command_table.hpp"
#include "ipc/dispatcher.hpp"

using namespace pemo;
namespace json = core::json;

namespace {

struct Fixture {
  core::ManualClock clock;
  core::VirtualRuntime runtime{clock};
  ipc::Dispatcher dispatcher{runtime};
  std::vector<std::string> ran;

  platform::PageAnswer call(std::string name, std::optional<std::string> args = "{}") {
    std::promise<platform::PageAnswer> p;
    auto f = p.get_future();
    dispatcher.dispatch({std::move(name), std::move(args), "optimizer"},
                        [&p](platform::PageAnswer a) { p.set_value(std::move(a)); });
    return f.get();
  }

  void attach_recorder(std::string_view name) {
    dispatcher.attach(name, [this, name]() -> ipc::Result<ipc::Done> {
      ran.emplace_back(name);
      return ipc::kDone;
    });
  }
};

struct ArgumentCase {
  const char* command;
  const char* args;
  const char* rejection;
};
const ArgumentCase kArgumentCases[] = {
    {"fit_optimizer_height", R"({"height":480.5})",
     "invalid args `height` for command `fit_optimizer_height`: invalid type: floating point `480.5`, expected u32"},
    {"fit_optimizer_height", R"({"height":-1})",
     "invalid args `height` for command `fit_optimizer_height`: invalid value: integer `-1`, expected u32"},
    {"fit_optimizer_height", R"({"height":"480"})",
     "invalid args `height` for command `fit_optimizer_height`: invalid type: string \"480\", expected u32"},
    {"set_pinned_state", "{}", "command set_pinned_state missing required key pinned"},
    {"set_pinned_state", R"({"pinned":null})",
     "invalid args `pinned` for command `set_pinned_state`: invalid type: null, expected a boolean"},
    {"resize_optimizer_from_grip", R"({"x":1,"y":2,"width":"w","height":"h"})",
     "invalid args `width` for command `resize_optimizer_from_grip`: invalid type: string \"w\", expected u32"},
    {"resize_optimizer_from_grip", R"({"x":1,"y":2,"width":3})",
     "command resize_optimizer_from_grip missing required key finished"},
    {"update_alpha_mask", R"({"rows":[1,-2]})",
     "invalid args `rows` for command `update_alpha_mask`: invalid value: integer `-2`, expected u32"},
    {"save_user_preferences", R"({"preferences":"x"})",
     "invalid args `preferences` for command `save_user_preferences`: invalid type: string \"x\", expected struct "
     "StoredUserPreferences"},
};

// Typed argument records of a few table rows, declared once each.
struct ToggleArgs {
  std::optional<bool> forceOpen;
};
struct HeightArgs {
  std::uint32_t height = 0;
};
struct SignedHeightArgs {
  std::int32_t height = 0;
};
struct PinnedArgs {
  bool pinned = false;
};
struct GripArgs {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::optional<std::uint32_t> height;
  bool finished = false;
};
struct RowsArgs {
  std::vector<std::uint32_t> rows;
};
struct StoredUserPreferences {
  std::string locale;
};
struct SaveArgs {
  StoredUserPreferences preferences;
};

const json::RecordFields<ToggleArgs>& describe(std::type_identity<ToggleArgs>) {
  static const json::RecordFields<ToggleArgs> f{"ToggleArgs", {json::field("forceOpen", &ToggleArgs::forceOpen)}};
  return f;
}
const json::RecordFields<HeightArgs>& describe(std::type_identity<HeightArgs>) {
  static const json::RecordFields<HeightArgs> f{"HeightArgs", {json::field("height", &HeightArgs::height)}};
  return f;
}
const json::RecordFields<SignedHeightArgs>& describe(std::type_identity<SignedHeightArgs>) {
  static const json::RecordFields<SignedHeightArgs> f{"SignedHeightArgs",
                                                      {json::field("height", &SignedHeightArgs::height)}};
  return f;
}
const json::RecordFields<PinnedArgs>& describe(std::type_identity<PinnedArgs>) {
  static const json::RecordFields<PinnedArgs> f{"PinnedArgs", {json::field("pinned", &PinnedArgs::pinned)}};
  return f;
}
const json::RecordFields<GripArgs>& describe(std::type_identity<GripArgs>) {
  static const json::RecordFields<GripArgs> f{
      "GripArgs",
      {json::field("x", &GripArgs::x), json::field("y", &GripArgs::y), json::field("width", &GripArgs::width),
       json::field("height", &GripArgs::height), json::field("finished", &GripArgs::finished)}};
  return f;
}
const json::RecordFields<RowsArgs>& describe(std::type_identity<RowsArgs>) {
  static const json::RecordFields<RowsArgs> f{"RowsArgs", {json::field("rows", &RowsArgs::rows)}};
  return f;
}
const json::RecordFields<StoredUserPreferences>& describe(std::type_identity<StoredUserPreferences>) {
  static const json::RecordFields<StoredUserPreferences> f{"StoredUserPreferences",
                                                           {json::defaulted("locale", &StoredUserPreferences::locale)}};
  return f;
}
const json::RecordFields<SaveArgs>& describe(std::type_identity<SaveArgs>) {
  static const json::RecordFields<SaveArgs> f{"SaveArgs", {json::field("preferences", &SaveArgs::preferences)}};
  return f;
}

}  // namespace

TEST(CommandTable, has_the_55_commands_once_each_with_five_async) {
  std::set<std::string_view> names;
  int async = 0;
  for (const auto& c : ipc::command_table()) {
    names.insert(c.name);
    async += c.runs == ipc::Runs::async ? 1 : 0;
  }
  EXPECT_EQ(names.size(), 55U);
  EXPECT_EQ(async, 5);
  for (auto n : {"check_app_update", "download_and_install_update", "set_companion_enabled", "stream_optimize_prompt",
                 "test_llm_connection"}) {
    EXPECT_EQ(ipc::find_command(n)->runs, ipc::Runs::async) << n;
  }
}

TEST(Dispatcher, names_not_in_the_table_are_rejected_without_effect) {
  Fixture f;
  f.attach_recorder("get_user_preferences");
  for (const char* name : {"no_such", "Get_User_Preferences", "get_user_preference", "", "get_user_preferences "}) {
    const auto answer = f.call(name);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), std::string("Command ") + name + " not found");
  }
  EXPECT_TRUE(f.ran.empty());
}

TEST(Dispatcher, argument_errors_use_the_framework_texts_and_stop_the_body) {
  Fixture f;
  for (auto n : {"fit_optimizer_height", "set_pinned_state", "resize_optimizer_from_grip", "update_alpha_mask",
                 "save_user_preferences"}) {
    f.attach_recorder(n);
  }
  for (const auto& c : kArgumentCases) {
    const auto answer = f.call(c.command, c.args);
    ASSERT_FALSE(answer) << c.args;
    EXPECT_EQ(answer.error(), c.rejection);
  }
  EXPECT_TRUE(f.ran.empty());
  EXPECT_TRUE(f.call("fit_optimizer_height", R"({"height":480})"));
  EXPECT_TRUE(f.call("resize_optimizer_from_grip", R"({"x":-5,"y":2,"width":3,"finished":true})"));
  EXPECT_EQ(f.ran.size(), 2U);
}

TEST(Dispatcher, optional_arguments_missing_or_null_read_as_absent) {
  Fixture f;
  std::vector<std::optional<bool>> seen;
  f.dispatcher.attach<ToggleArgs>("toggle_optimizer_window", [&](const ToggleArgs& a) -> ipc::Result<ipc::Done> {
    seen.push_back(a.forceOpen);
    return ipc::kDone;
  });
  ASSERT_TRUE(f.call("toggle_optimizer_window", "{}"));
  ASSERT_TRUE(f.call("toggle_optimizer_window", R"({"forceOpen":null})"));
  ASSERT_TRUE(f.call("toggle_optimizer_window", R"({"forceOpen":true})"));
  EXPECT_EQ(seen, (std::vector<std::optional<bool>>{std::nullopt, std::nullopt, true}));
}

TEST(Dispatcher, bytes_payloads_name_the_first_key_and_bodies_answer_results_and_rejections) {
  Fixture f;
  EXPECT_EQ(f.call("set_pinned_state", std::nullopt).error(),
            "command set_pinned_state expected a value for key pinned but the IPC call used a bytes payload");
  f.dispatcher.attach("get_magic_state", []() -> ipc::Result<ipc::Done> { return ipc::kDone; });
  EXPECT_EQ(*f.call("get_magic_state", std::nullopt), "null");
  f.dispatcher.attach("copy_prompt_to_clipboard",
                      []() -> ipc::Result<ipc::Done> { return std::unexpected(std::string("复制内容为空")); });
  EXPECT_EQ(f.call("copy_prompt_to_clipboard", R"({"text":" "})").error(), "复制内容为空");
  EXPECT_EQ(f.call("get_perch_settings").error(), std::string(ipc::kNotAvailable));
}

TEST(Dispatcher, async_commands_run_as_independent_tasks) {
  Fixture f;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> started{0};
  f.dispatcher.attach("stream_optimize_prompt", [&]() -> ipc::Result<ipc::Done> {
    started.fetch_add(1);
    released.wait();
    return ipc::kDone;
  });
  std::vector<std::future<platform::PageAnswer>> answers;
  std::vector<std::promise<platform::PageAnswer>> promises(2);
  for (auto& p : promises) {
    answers.push_back(p.get_future());
    // The dispatcher returns at once although the first task is still blocked.
    EXPECT_TRUE(f.dispatcher.dispatch({"stream_optimize_prompt", R"({"request":{}})", "optimizer"},
                                      [&p](platform::PageAnswer a) { p.set_value(std::move(a)); }));
  }
  while (started.load() < 2) std::this_thread::yield();
  release.set_value();
  for (auto& a : answers) EXPECT_EQ(*a.get(), "null");
}

TEST(Dispatcher, attaching_a_name_outside_the_table_is_a_wiring_fault_in_every_build) {
  Fixture f;
  try {
    f.dispatcher.attach("get_user_preference", []() -> ipc::Result<ipc::Done> { return ipc::kDone; });
    FAIL() << "attach accepted a name outside the table";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "cannot attach a body to `get_user_preference`: it is not a command of the table");
  }
  EXPECT_EQ(f.call("get_user_preferences").error(), std::string(ipc::kNotAvailable));
}

TEST(Dispatcher, a_body_that_throws_rejects_poisons_its_lock_and_the_next_call_gets_the_fallback) {
  struct Case {
    const char* command;  // one sync and one async command of the same family
    const char* args;
  };
  for (const Case c : {Case{"get_user_preferences", "{}"}, Case{"check_app_update", "{}"}}) {
    Fixture f;
    core::Guarded<int> family_lock{0};
    int calls = 0;
    f.dispatcher.attach(c.command, [&]() -> ipc::Result<int> {
      if (calls++ == 0) {
        auto held = family_lock.lock();
        throw std::runtime_error("disk vanished");
      }
      auto value = family_lock.with_or_reject([](int& v) { return v; });
      return value;
    });
    EXPECT_EQ(f.call(c.command, c.args).error(), std::string("command ") + c.command + " failed: disk vanished");
    EXPECT_TRUE(family_lock.poisoned());
    EXPECT_EQ(f.call(c.command, c.args).error(), std::string(core::kPoisonedLock));
  }
}

TEST(Dispatcher, a_body_that_throws_something_else_still_rejects_with_a_text) {
  Fixture f;
  f.dispatcher.attach("get_magic_state", []() -> ipc::Result<ipc::Done> { throw 42; });
  EXPECT_EQ(f.call("get_magic_state").error(), "command get_magic_state failed: unknown error");
  EXPECT_EQ(f.call("get_magic_state").error(), "command get_magic_state failed: unknown error");
}

TEST(Dispatcher, typed_bodies_get_the_same_framework_texts_and_their_arguments_read_once) {
  Fixture f;
  std::vector<GripArgs> grips;
  f.dispatcher.attach<HeightArgs>("fit_optimizer_height", [&](const HeightArgs&) -> ipc::Result<ipc::Done> {
    f.ran.emplace_back("height");
    return ipc::kDone;
  });
  f.dispatcher.attach<PinnedArgs>("set_pinned_state", [&](const PinnedArgs&) -> ipc::Result<ipc::Done> {
    f.ran.emplace_back("pinned");
    return ipc::kDone;
  });
  f.dispatcher.attach<GripArgs>("resize_optimizer_from_grip", [&](GripArgs a) -> ipc::Result<ipc::Done> {
    grips.push_back(a);
    return ipc::kDone;
  });
  f.dispatcher.attach<RowsArgs>("update_alpha_mask",
                                [&](const RowsArgs& a) -> ipc::Result<std::size_t> { return a.rows.size(); });
  f.dispatcher.attach<SaveArgs>("save_user_preferences",
                                [&](const SaveArgs& a) -> ipc::Result<std::string> { return a.preferences.locale; });
  for (const auto& c : kArgumentCases) {
    const auto answer = f.call(c.command, c.args);
    ASSERT_FALSE(answer) << c.args;
    EXPECT_EQ(answer.error(), c.rejection);
  }
  EXPECT_TRUE(f.ran.empty());
  EXPECT_TRUE(grips.empty());

  EXPECT_TRUE(f.call("resize_optimizer_from_grip", R"({"x":-5,"y":2,"width":3,"finished":true,"extra":1})"));
  EXPECT_TRUE(f.call("resize_optimizer_from_grip", R"({"x":1,"y":2,"width":3,"height":null,"finished":false})"));
  EXPECT_TRUE(f.call("resize_optimizer_from_grip", R"({"x":1,"y":2,"width":3,"height":9,"finished":false})"));
  ASSERT_EQ(grips.size(), 3U);
  EXPECT_EQ(grips[0].x, -5);
  EXPECT_EQ(grips[0].width, 3U);
  EXPECT_TRUE(grips[0].finished);
  EXPECT_EQ(grips[0].height, std::nullopt);
  EXPECT_EQ(grips[1].height, std::nullopt);
  EXPECT_EQ(grips[2].height, 9U);
  EXPECT_EQ(*f.call("update_alpha_mask", R"({"rows":[1,2,3]})"), "3");
  // A record argument comes by key or by position, read by its own field list.
  EXPECT_EQ(*f.call("save_user_preferences", R"({"preferences":{"locale":"zh-CN"}})"), "\"zh-CN\"");
  EXPECT_EQ(*f.call("save_user_preferences", R"({"preferences":["en"]})"), "\"en\"");
  EXPECT_EQ(f.call("save_user_preferences", R"({"preferences":{"locale":5}})").error(),
            "invalid args `preferences` for command `save_user_preferences`: invalid type: integer `5`, expected a "
            "string");
}

TEST(Dispatcher, an_argument_record_that_differs_from_the_table_row_is_a_wiring_fault) {
  Fixture f;
  const auto fault = [&](auto attach) -> std::string {
    try {
      attach();
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "accepted";
  };
  const auto noop = [](const auto&) -> ipc::Result<ipc::Done> { return ipc::kDone; };
  EXPECT_EQ(fault([&] { f.dispatcher.attach<SignedHeightArgs>("fit_optimizer_height", noop); }),
            "the arguments of `fit_optimizer_height` are (height: i32) but the table says (height: u32)");
  EXPECT_EQ(fault([&] { f.dispatcher.attach<HeightArgs>("set_pinned_state", noop); }),
            "the arguments of `set_pinned_state` are (height: u32) but the table says (pinned: bool)");
  EXPECT_EQ(fault([&] { f.dispatcher.attach<GripArgs>("fit_optimizer_height", noop); }),
            "the arguments of `fit_optimizer_height` are (x: i32, y: i32, width: u32, height: u32?, finished: bool) "
            "but the table says (height: u32)");
  EXPECT_EQ(fault([&] { f.dispatcher.attach<PinnedArgs>("toggle_optimizer_window", noop); }),
            "the arguments of `toggle_optimizer_window` are (pinned: bool) but the table says (forceOpen: bool?)");
  EXPECT_EQ(fault([&] { f.dispatcher.attach<SaveArgs>("download_and_install_update", noop); }),
            "the arguments of `download_and_install_update` are (preferences: StoredUserPreferences) but the table "
            "says (update: AppUpdateInfo)");
  EXPECT_EQ(fault([&] { f.dispatcher.attach<PinnedArgs>("set_pinned_state", noop); }), "accepted");
  // A refused attach leaves the command as it was.
  EXPECT_EQ(f.call("fit_optimizer_height", R"({"height":1})").error(), std::string(ipc::kNotAvailable));
}

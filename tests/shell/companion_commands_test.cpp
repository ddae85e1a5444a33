// The companion file and switch commands as the pages call them: answers, rejection texts, the
// events they broadcast and the files they leave.
#include <gtest/gtest.h>

#include <fstream>

#include "support/booted_application.hpp"

using namespace pemo;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> event_names(const pemo::doubles::SimHost& host) {
  std::vector<std::string> names;
  for (const auto& e : host.events()) names.push_back(e.name + " " + e.payload);
  return names;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string text_arg(std::string_view key, std::string_view value) {
  return core::json::Writer().begin_object().key(key).string(value).end_object().take();
}

}  // namespace

TEST(CompanionCommands, every_file_command_rejects_with_the_framework_text_when_there_is_no_folder) {
  test::BootedApplication boot;
  boot.host.fail("app_data_dir", "no application data folder");
  const std::pair<const char*, const char*> calls[] = {
      {"read_companion_config", "{}"},
      {"read_companion_snapshot", "{}"},
      {"companion_config_stamp", "{}"},
      {"companion_config_path", "{}"},
      {"save_companion_overlay", R"({"json":"{}"})"},
      {"reset_companion_overlay", "{}"},
      {"import_companion_pack", R"({"filename":"tea","content":"{}"})"},
      {"delete_companion_pack", R"({"filename":"tea.pemopack.json"})"},
      {"set_companion_enabled", R"({"enabled":true})"},
  };
  const auto events_before = boot.host.events().size();
  for (const auto& [command, args] : calls) {
    EXPECT_EQ(boot.invoke(command, args), std::unexpected(std::string("no application data folder"))) << command;
  }
  EXPECT_EQ(boot.host.events().size(), events_before);
  EXPECT_FALSE(fs::exists(boot.data_dir.path() / "companion.json"));
}

TEST(CompanionCommands, the_readers_reject_a_poisoned_configuration_lock_and_the_stamp_does_not_need_it) {
  test::BootedApplication boot;
  boot.application->state().companion_config_lock.poison_for_test();
  const auto poisoned = std::unexpected(std::string("poisoned lock: another task failed inside"));
  EXPECT_EQ(boot.invoke("read_companion_config", "{}"), poisoned);
  EXPECT_EQ(boot.invoke("read_companion_snapshot", "{}"), poisoned);
  EXPECT_EQ(boot.invoke("companion_config_stamp", "{}"), platform::PageAnswer(R"("v2|missing|missing|")"));
  EXPECT_FALSE(fs::exists(boot.data_dir.path() / "companion.json"));
}

TEST(CompanionCommands, overlay_and_pack_limits_through_the_command_arguments) {
  test::BootedApplication boot;
  const auto object_of = [](std::size_t n) { return "{\"p\":\"" + std::string(n - 8, 'x') + "\"}"; };
  EXPECT_TRUE(boot.invoke("save_companion_overlay", text_arg("json", object_of(131'072))));
  EXPECT_EQ(boot.invoke("save_companion_overlay", text_arg("json", object_of(131'073))),
            std::unexpected(std::string("companion custom overlay exceeds 128 KiB limit")));
  EXPECT_EQ(slurp(boot.data_dir.path() / "companion.custom.json").size(), 131'072U);
  const auto pack = [&](std::size_t n) {
    return core::json::Writer()
        .begin_object()
        .key("filename")
        .string("tea")
        .key("content")
        .string(object_of(n))
        .end_object()
        .take();
  };
  EXPECT_TRUE(boot.invoke("import_companion_pack", pack(65'536)));
  EXPECT_EQ(boot.invoke("import_companion_pack", pack(65'537)),
            std::unexpected(std::string("tone pack exceeds 64 KiB limit")));
  // Two successes, two announcements; the refusals announced nothing.
  const auto names = event_names(boot.host);
  EXPECT_EQ(std::count(names.begin(), names.end(), "pemo://companion-overlay-updated null"), 2);
}

TEST(CompanionCommands, a_failed_broadcast_still_answers_the_stamp) {
  test::BootedApplication boot;
  boot.host.fail("emit", "no page listens");
  const auto answer = boot.invoke("reset_companion_overlay", "{}");
  EXPECT_EQ(answer, platform::PageAnswer(R"("v2|missing|missing|")"));
}

TEST(CompanionCommands, the_path_is_the_same_before_and_after_the_script_exists) {
  test::BootedApplication boot;
  const auto before = boot.invoke("companion_config_path", "{}");
  ASSERT_TRUE(boot.invoke("read_companion_config", "{}"));
  EXPECT_EQ(boot.invoke("companion_config_path", "{}"), before);
  EXPECT_EQ(*before, core::json::Writer().string((boot.data_dir.path() / "companion.json").string()).take());
}

// The switch writes the flag file on every call, tells the audio thread, relabels the tray entry
// once a tray is built, and broadcasts the state, even when nothing changed.
TEST(CompanionSwitch, every_switch_writes_relabels_and_broadcasts) {
  test::BootedApplication boot;
  const auto flag = boot.data_dir.path() / "companion-enabled.json";
  EXPECT_EQ(boot.invoke("set_companion_enabled", R"({"enabled":false})"), platform::PageAnswer("false"));
  EXPECT_EQ(slurp(flag), "false");
  EXPECT_EQ(boot.invoke("get_companion_enabled", "{}"), platform::PageAnswer("false"));

  boot.application->state().tray_menu.write_or_skip([](auto& handles) { handles.emplace(); });
  EXPECT_EQ(boot.invoke("set_companion_enabled", R"({"enabled":true})"), platform::PageAnswer("true"));
  EXPECT_EQ(boot.invoke("set_companion_enabled", R"({"enabled":true})"), platform::PageAnswer("true"));
  EXPECT_EQ(slurp(flag), "true");
  EXPECT_EQ(boot.invoke("get_companion_enabled", "{}"), platform::PageAnswer("true"));

  const auto names = event_names(boot.host);
  const std::vector<std::string> switched{"pemo://companion-enabled-changed false",
                                          "pemo://companion-enabled-changed true",
                                          "pemo://companion-enabled-changed true"};
  std::vector<std::string> seen;
  std::copy_if(names.begin(), names.end(), std::back_inserter(seen),
               [](const std::string& n) { return n.starts_with("pemo://companion-enabled-changed"); });
  EXPECT_EQ(seen, switched);
  const auto calls = boot.host.calls();
  const std::string relabel = "set_menu_text toggle_companion ✓ 伴写与打字音效：已开启（点击暂停）";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), relabel), 2);
}

TEST(CompanionSwitch, a_poisoned_lock_rejects_and_writes_nothing) {
  test::BootedApplication boot;
  boot.application->state().companion_switch_lock.poison_for_test();
  EXPECT_EQ(boot.invoke("set_companion_enabled", R"({"enabled":false})"),
            std::unexpected(std::string("poisoned lock: another task failed inside")));
  EXPECT_FALSE(fs::exists(boot.data_dir.path() / "companion-enabled.json"));
}

// Switching off silences the companion before the file is written, so a failed write still
// leaves it off, and the file keeps its old value.
TEST(CompanionSwitch, off_takes_effect_even_when_the_write_fails) {
  test::BootedApplication boot;
  ASSERT_TRUE(boot.invoke("set_companion_enabled", R"({"enabled":true})"));
  const auto flag = boot.data_dir.path() / "companion-enabled.json";
  fs::remove(flag);
  fs::create_directories(flag / "blocker");  // a folder under the flag's name: the rename fails
  const auto answer = boot.invoke("set_companion_enabled", R"({"enabled":false})");
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("rename: ")) << answer.error();
  EXPECT_EQ(boot.invoke("get_companion_enabled", "{}"), platform::PageAnswer("false"));
}

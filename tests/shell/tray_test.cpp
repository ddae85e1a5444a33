// The tray and the pet's quick menu on the simulated desktop: the menus' entries in both languages,
// relabelling, the menu handler's choices, the icon's clicks, launch at login and quitting.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "companion_store/companion_file_io.hpp"
#include "ipc/events.hpp"
#include "shell/companion_switch.hpp"
#include "support/booted_application.hpp"

using namespace pemo;
namespace fs = std::filesystem;
using platform::MenuItem;
using platform::MenuItemKind;

namespace {

// "kind id text [x]" per entry, children indented under their submenu.
void describe_menu(const std::vector<MenuItem>& items, std::vector<std::string>& out, const std::string& indent = "") {
  for (const MenuItem& m : items) {
    static constexpr std::string_view kKinds[] = {"item", "check", "submenu", "separator"};
    std::string line = indent + std::string(kKinds[static_cast<int>(m.kind)]);
    if (!m.id.empty()) line += " " + m.id;
    if (!m.text.empty()) line += " " + m.text;
    if (m.checked) line += " [x]";
    out.push_back(line);
    describe_menu(m.children, out, indent + "  ");
  }
}

std::vector<std::string> tray_lines(const pemo::doubles::SimHost& host) {
  std::vector<std::string> out;
  describe_menu(host.tray()->menu, out);
  return out;
}

const std::vector<std::string> kChineseTray{
    "item toggle_opt ✦ 打开 / 收起提示词面板 (Alt+S)",
    "item toggle_companion ✓ 伴写与打字音效：已开启（点击暂停）",
    "submenu persona_menu 陪伴性格预设",
    "  check persona:fox_gentle 🦊 温润白狐（默认） [x]",
    "  check persona:sharp_reviewer 🖋️ 毒舌主审",
    "  check persona:energetic_junior ✨ 元气学妹",
    "  check persona:guochao_keeper 🍵 古风司辰",
    "  check persona:minimal_hacker ⌨️ 极简黑客",
    "  check persona:lazy_nightowl 🌙 慵懒夜猫",
    "submenu tempo_menu 陪伴打扰度",
    "  check tempo:silent 静默伴读（心流零打扰）",
    "  check tempo:balanced 适度回应（默认推荐） [x]",
    "  check tempo:lively 热闹捧场（高频陪伴）",
    "  separator",
    "  check tempo:mute1h 🔕 暂停气泡说话 1 小时",
    "item open_companion_settings 自定义性格微调与词包…",
    "item toggle_autostart ○ 开机自动启动：未开启",
    "item reset_pos 重置汀禾与面板位置",
    "item quit 退出汀禾",
};

const std::vector<std::string> kEnglishTray{
    "item toggle_opt ✦ Toggle Prompt Optimizer (Alt+S)",
    "item toggle_companion ✓ Companion & Typing SFX: On (Click to Pause)",
    "submenu persona_menu Companion Persona",
    "  check persona:fox_gentle 🦊 Gentle Fox (Default) [x]",
    "  check persona:sharp_reviewer 🖋️ Sharp Reviewer",
    "  check persona:energetic_junior ✨ Peppy Junior",
    "  check persona:guochao_keeper 🍵 Scroll Keeper",
    "  check persona:minimal_hacker ⌨️ Zero-Noise Ops",
    "  check persona:lazy_nightowl 🌙 Cozy Night-Owl",
    "submenu tempo_menu Presence Tempo",
    "  check tempo:silent Silent Focus (Flow Mode)",
    "  check tempo:balanced Balanced Tempo (Default) [x]",
    "  check tempo:lively Lively Cheer (Expressive)",
    "  separator",
    "  check tempo:mute1h 🔕 Mute Speech Bubbles for 1h",
    "item open_companion_settings Customize Persona & Tone Packs…",
    "item toggle_autostart ○ Launch at Login: Off",
    "item reset_pos Reset Window Positions",
    "item quit Quit Pemo",
};

constexpr std::string_view kTooltip = "汀禾 · 提示词优化助手 (Alt+S)";

std::string locale_arg(std::string_view locale) {
  return core::json::Writer().begin_object().key("locale").string(locale).end_object().take();
}

test::BootOptions at_login() {
  test::BootOptions o;
  o.argv = {"pemo", "--autostart"};
  o.companion_loop = false;  // its samples are not part of these checks
  return o;
}

void write_file(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }

}  // namespace

struct Tray : ::testing::Test {
  test::BootedApplication boot{at_login()};
  std::size_t seen = 0;
  void mark() {
    boot.host.run_posted();
    seen = boot.host.events().size();
  }
  std::vector<std::string> events_since_mark() {
    boot.host.run_posted();
    std::vector<std::string> out;
    const auto all = boot.host.events();
    for (std::size_t i = seen; i < all.size(); ++i) out.push_back(all[i].name + " " + all[i].payload);
    return out;
  }
  void choose(std::string_view id) {
    boot.host.choose_menu(id);
    boot.host.run_posted();
  }
};

TEST_F(Tray, is_built_in_chinese_with_eight_entries_and_the_selection_checked) {
  ASSERT_TRUE(boot.host.tray().has_value());
  EXPECT_EQ(boot.host.tray()->tooltip, kTooltip);
  EXPECT_EQ(tray_lines(boot.host), kChineseTray);
  EXPECT_EQ(boot.host.tray()->menu.size(), 8U);
}

TEST_F(Tray, the_locale_en_turns_every_entry_english_but_the_tooltip_and_any_other_locale_chinese) {
  ASSERT_TRUE(boot.invoke("set_app_locale", locale_arg("en")));
  EXPECT_EQ(tray_lines(boot.host), kEnglishTray);
  EXPECT_EQ(boot.host.tray()->tooltip, kTooltip);
  choose("tempo:lively");  // a later refresh keeps the language
  auto english = kEnglishTray;
  english[11] = "  check tempo:balanced Balanced Tempo (Default)";
  english[12] = "  check tempo:lively Lively Cheer (Expressive) [x]";
  EXPECT_EQ(tray_lines(boot.host), english);
  choose("tempo:balanced");
  for (const std::string_view locale : {"EN", "zh-CN", " en", "en-US"}) {
    ASSERT_TRUE(boot.invoke("set_app_locale", locale_arg("en")));
    ASSERT_TRUE(boot.invoke("set_app_locale", locale_arg(locale)));
    EXPECT_EQ(tray_lines(boot.host), kChineseTray) << locale;
  }
}

TEST(TrayBuild, shows_the_default_window_icon_of_the_configuration_or_none) {
  const std::vector<unsigned char> icon{0x89, 'P', 'N', 'G'};
  for (const auto& given : {icon, std::vector<unsigned char>{}}) {
    test::BootOptions o = at_login();
    o.build_configuration = [given] {
      platform::WindowSpec pet;
      pet.label = "pet";
      platform::WindowSpec optimizer;
      optimizer.label = "optimizer";
      optimizer.visible = false;
      return std::expected<shell::AppConfiguration, std::string>(
          shell::AppConfiguration{{pet, optimizer}, [](std::string_view) { return std::nullopt; }, given});
    };
    test::BootedApplication boot(std::move(o));
    ASSERT_TRUE(boot.host.tray().has_value());
    EXPECT_EQ(boot.host.tray()->png, given);
  }
}

TEST(TrayBuild, reads_the_companion_switch_the_launch_entry_and_an_expired_mute_from_disk) {
  test::BootOptions o = at_login();
  o.arrange = [](pemo::doubles::SimHost& host) {
    write_file(host.app_data_dir().value() / "companion-enabled.json", "false");
    write_file(host.app_data_dir().value() / "companion.custom.json",
               R"({"activePresetId":"lazy_nightowl","tempoMode":"silent","muteUntilMs":1})");
    (void)host.set_autostart(true);
  };
  test::BootedApplication boot(std::move(o));
  const auto lines = tray_lines(boot.host);
  EXPECT_EQ(lines[1], "item toggle_companion ▶ 伴写与打字音效：已暂停（点击恢复）");
  EXPECT_EQ(lines[8], "  check persona:lazy_nightowl 🌙 慵懒夜猫 [x]");
  EXPECT_EQ(lines[10], "  check tempo:silent 静默伴读（心流零打扰） [x]");
  EXPECT_EQ(lines[14], "  check tempo:mute1h 🔕 暂停气泡说话 1 小时") << "a mute that has ended";
  EXPECT_EQ(lines[16], "item toggle_autostart ✓ 开机自动启动：已开启");
  EXPECT_FALSE(boot.application->state().companion_controller.lock()->companion_enabled);
  const auto commands = boot.audio_commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), audio::AudioCommand{audio::SetCompanionActive{false}}),
            commands.end());
  EXPECT_EQ(boot.invoke("get_companion_enabled", "{}"), platform::PageAnswer("false"));
}

TEST_F(Tray, the_launch_entry_enables_when_its_state_is_unknown_and_keeps_its_label_when_the_change_fails) {
  boot.host.fail("autostart_enabled", "no autostart folder");
  choose("toggle_autostart");
  EXPECT_EQ(boot.host.autostart_enabled(), std::unexpected(std::string("no autostart folder")));
  boot.host.fail("autostart_enabled", "");
  EXPECT_EQ(boot.host.autostart_enabled(), true);
  EXPECT_EQ(tray_lines(boot.host)[16], "item toggle_autostart ✓ 开机自动启动：已开启");
  boot.host.fail("set_autostart", "read-only");
  choose("toggle_autostart");
  EXPECT_EQ(boot.host.autostart_enabled(), true);
  EXPECT_EQ(tray_lines(boot.host)[16], "item toggle_autostart ✓ 开机自动启动：已开启");
  boot.host.fail("set_autostart", "");
  ASSERT_TRUE(boot.invoke("set_app_locale", locale_arg("en")));
  choose("toggle_autostart");
  EXPECT_EQ(tray_lines(boot.host)[16], "item toggle_autostart ○ Launch at Login: Off");
}

TEST_F(Tray, a_left_release_on_the_icon_toggles_the_panel_and_no_other_click_does) {
  for (const auto click : {platform::TrayClick::left_down, platform::TrayClick::right_down,
                           platform::TrayClick::right_up, platform::TrayClick::double_click}) {
    boot.host.click_tray(click);
    boot.host.run_posted();
    EXPECT_FALSE(boot.host.window("optimizer").visible);
  }
  boot.host.click_tray(platform::TrayClick::left_up);
  boot.host.run_posted();
  EXPECT_TRUE(boot.host.window("optimizer").visible);
  boot.host.click_tray(platform::TrayClick::left_up);
  boot.host.run_posted();
  EXPECT_FALSE(boot.host.window("optimizer").visible);
}

TEST_F(Tray, quitting_twice_says_one_farewell_and_ends_the_program_with_zero_after_340_ms) {
  mark();
  choose("quit");
  boot.runtime->advance_ms(100);
  choose("quit");
  EXPECT_EQ(events_since_mark(), std::vector<std::string>{"pemo://pet-farewell null"});
  boot.runtime->advance_ms(239);
  EXPECT_FALSE(boot.host.exit_code().has_value());
  boot.runtime->advance_ms(1);
  EXPECT_EQ(boot.host.exit_code(), 0);
  boot.runtime->advance_ms(1000);
  const auto calls = boot.host.calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "exit 0"), 1);
}

TEST_F(Tray, choosing_the_selected_persona_again_still_saves_sounds_and_tells_the_pages) {
  mark();
  choose("persona:fox_gentle");
  EXPECT_TRUE(fs::exists(boot.data_dir.path() / "companion.custom.json"));
  const std::vector<audio::InteractionCue> bubble_pop{{audio::CueId::bubble_pop, 0, 0, 0}};
  EXPECT_EQ(boot.cues_played(), bubble_pop);
  EXPECT_EQ(
      events_since_mark(),
      (std::vector<std::string>{
          "pemo://companion-overlay-updated null",
          R"(pemo://companion-persona-switched {"presetId":"fox_gentle","tempoMode":null,"muted1h":null,"bubbleText":"✦ 耳朵在呢。"})"}));
  ASSERT_TRUE(boot.invoke("set_app_locale", locale_arg("en")));
  mark();
  choose("persona:minimal_hacker");
  EXPECT_EQ(
      events_since_mark().back(),
      R"(pemo://companion-persona-switched {"presetId":"minimal_hacker","tempoMode":null,"muted1h":null,"bubbleText":"✦ Ready. Drop context."})");
  EXPECT_EQ(tray_lines(boot.host)[7], "  check persona:minimal_hacker ⌨️ Zero-Noise Ops [x]");
  mark();
  choose("persona:nobody");
  EXPECT_EQ(
      events_since_mark().back(),
      R"(pemo://companion-persona-switched {"presetId":"nobody","tempoMode":null,"muted1h":null,"bubbleText":"✦ Ready!"})");
}

// An overlay that any choice would push over its 128 KiB limit cannot be saved (the tests run with
// rights that no file mode refuses), yet every choice still answers the user.
TEST_F(Tray, a_choice_whose_overlay_cannot_be_saved_still_bubbles_sounds_and_reaches_the_pages) {
  const fs::path overlay = boot.data_dir.path() / "companion.custom.json";
  const std::string full = "{\"p\":\"" + std::string(companion_store::kOverlayLimit - 28, 'x') + "\"}";
  write_file(overlay, full);
  struct Case {
    std::string_view id;
    std::string_view switched;
  };
  const Case cases[] = {
      {"persona:sharp_reviewer",
       R"({"presetId":"sharp_reviewer","tempoMode":null,"muted1h":null,"bubbleText":"✦ 先把目标讲人话。"})"},
      {"tempo:silent",
       R"({"presetId":null,"tempoMode":"silent","muted1h":null,"bubbleText":"✦ 静默伴读（心流零打扰）"})"},
      // Nothing saved is muted, so the choice was to mute.
      {"tempo:mute1h",
       R"({"presetId":null,"tempoMode":null,"muted1h":true,"bubbleText":"✦ 已开启 1 小时专注静音（仅做微动作不弹气泡）"})"},
  };
  ::testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    const auto cues = boot.cues_played().size();
    mark();
    choose(c.id);
    EXPECT_EQ(events_since_mark(),
              (std::vector<std::string>{"pemo://companion-overlay-updated null",
                                        "pemo://companion-persona-switched " + std::string(c.switched)}))
        << c.id;
    ASSERT_EQ(boot.cues_played().size(), cues + 1) << c.id;
    EXPECT_EQ(boot.cues_played().back().id, audio::CueId::bubble_pop) << c.id;
  }
  // The same lasting fault is one line on standard error, not one per choice.
  std::istringstream said(::testing::internal::GetCapturedStderr());
  int lines = 0;
  for (std::string line; std::getline(said, line); ++lines) {
    EXPECT_TRUE(line.starts_with("[Companion] cannot save the menu choice to the overlay: ")) << line;
  }
  EXPECT_EQ(lines, 1);
  std::ifstream in(overlay, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), full) << "the overlay keeps what it held";
}

TEST_F(Tray, the_mute_starts_an_hour_ends_it_and_starts_anew_once_it_has_passed) {
  struct Step {
    std::uint64_t advance_ms;
    bool muted;
    std::string_view bubble;
    std::string_view label;
  };
  const Step steps[] = {
      {0, true, "✦ 已开启 1 小时专注静音（仅做微动作不弹气泡）",
       "  check tempo:mute1h 🔕 已暂停气泡说话 1 小时（点击恢复） [x]"},
      {1000, false, "✦ 已恢复陪伴气泡说话～", "  check tempo:mute1h 🔕 暂停气泡说话 1 小时"},
      {0, true, "✦ 已开启 1 小时专注静音（仅做微动作不弹气泡）",
       "  check tempo:mute1h 🔕 已暂停气泡说话 1 小时（点击恢复） [x]"},
      {3'600'001, true, "✦ 已开启 1 小时专注静音（仅做微动作不弹气泡）",
       "  check tempo:mute1h 🔕 已暂停气泡说话 1 小时（点击恢复） [x]"},
  };
  for (const Step& s : steps) {
    boot.clock.advance_ms(s.advance_ms);
    mark();
    choose("tempo:mute1h");
    const auto events = events_since_mark();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0], "pemo://companion-overlay-updated null");
    EXPECT_EQ(events[1],
              std::string(R"(pemo://companion-persona-switched {"presetId":null,"tempoMode":null,"muted1h":)") +
                  (s.muted ? "true" : "false") + R"(,"bubbleText":")" + std::string(s.bubble) + "\"}");
    EXPECT_EQ(tray_lines(boot.host)[14], s.label);
  }
}

TEST_F(Tray, a_tempo_outside_the_table_is_named_by_its_id_and_a_choice_without_a_folder_does_nothing_visible) {
  mark();
  choose("tempo:lively");
  EXPECT_EQ(
      events_since_mark().back(),
      R"(pemo://companion-persona-switched {"presetId":null,"tempoMode":"lively","muted1h":null,"bubbleText":"✦ 热闹捧场（高频陪伴）"})");
  boot.host.fail("app_data_dir", "no folder");
  const auto cues = boot.cues_played().size();
  mark();
  choose("tempo:silent");
  EXPECT_TRUE(events_since_mark().empty());
  EXPECT_EQ(boot.cues_played().size(), cues);
}

TEST_F(Tray, the_settings_entry_shows_the_panel_every_time_and_always_tells_the_pages) {
  for (int i = 0; i < 2; ++i) {
    mark();
    choose("open_companion_settings");
    EXPECT_TRUE(boot.host.window("optimizer").visible);
    auto told = events_since_mark();
    std::erase_if(told, [](const std::string& e) { return e.starts_with(ipc::event::kActivityTick); });
    EXPECT_EQ(told.back(), "pemo://open-companion-settings null");
  }
}

TEST_F(Tray, the_companion_entry_switches_it_and_follows_the_language_of_the_moment) {
  choose("toggle_companion");
  EXPECT_EQ(tray_lines(boot.host)[1], "item toggle_companion ▶ 伴写与打字音效：已暂停（点击恢复）");
  ASSERT_TRUE(boot.invoke("set_app_locale", locale_arg("en")));
  choose("toggle_companion");
  EXPECT_EQ(tray_lines(boot.host)[1], "item toggle_companion ✓ Companion & Typing SFX: On (Click to Pause)");
  boot.application->state().companion_controller.poison_for_test();
  choose("toggle_companion");  // a poisoned controller switches off, and the switch refuses
  EXPECT_EQ(tray_lines(boot.host)[1], "item toggle_companion ✓ Companion & Typing SFX: On (Click to Pause)");
}

TEST_F(Tray, a_workers_companion_switch_racing_a_tray_toggle_both_complete_with_events_in_order) {
  mark();
  std::thread worker([this] { (void)shell::apply_companion_enabled(boot.application->app(), false); });
  choose("toggle_companion");
  while (boot.host.main_waiters() > 0) boot.host.run_posted();
  worker.join();
  auto events = events_since_mark();
  // Switching off also tells the pet page (interrupt, tick, sample); only the switch's own news counts here.
  std::erase_if(events, [](const std::string& e) { return !e.starts_with(ipc::event::kCompanionEnabledChanged); });
  ASSERT_EQ(events.size(), 2U);
  // Each switch tells the pages the state it left, in the order the switches ran.
  const bool last_on = boot.application->state().companion_controller.lock()->companion_enabled;
  EXPECT_EQ(events[1], std::string("pemo://companion-enabled-changed ") + (last_on ? "true" : "false"));
  EXPECT_EQ(tray_lines(boot.host)[1], last_on ? "item toggle_companion ✓ 伴写与打字音效：已开启（点击暂停）"
                                              : "item toggle_companion ▶ 伴写与打字音效：已暂停（点击恢复）");
  EXPECT_EQ(boot.host.unanswered_main_waits(), 0U);
}

TEST_F(Tray, the_quick_menu_offers_the_companion_choices_and_the_panel_in_the_ui_language) {
  ASSERT_EQ(boot.invoke("popup_pet_quick_menu", "{}", "pet"), platform::PageAnswer("null"));
  std::vector<std::string> lines;
  describe_menu(*boot.host.last_popup_menu(), lines);
  std::vector<std::string> expected(kChineseTray.begin() + 2, kChineseTray.begin() + 15);
  expected.push_back("item open_companion_settings ✦ 自定义性格微调与词包…");
  expected.push_back("item toggle_opt 打开提示词优化面板");
  EXPECT_EQ(lines, expected);
  ASSERT_TRUE(boot.invoke("set_app_locale", locale_arg("en")));
  ASSERT_TRUE(boot.invoke("popup_pet_quick_menu", "{}", "pet"));
  lines.clear();
  describe_menu(*boot.host.last_popup_menu(), lines);
  EXPECT_EQ(lines.back(), "item toggle_opt Open Prompt Optimizer");
  EXPECT_EQ(lines[lines.size() - 2], "item open_companion_settings ✦ Customize Persona & Tone Packs…");
  choose("toggle_opt");
  EXPECT_TRUE(boot.host.window("optimizer").visible);
  choose("toggle_opt");
  EXPECT_FALSE(boot.host.window("optimizer").visible);
}

TEST(QuickMenu, without_a_pet_window_or_a_folder_it_is_refused_with_the_text) {
  test::BootOptions o = at_login();
  o.build_configuration = [] {
    platform::WindowSpec optimizer;
    optimizer.label = "optimizer";
    optimizer.visible = false;
    return std::expected<shell::AppConfiguration, std::string>(
        shell::AppConfiguration{{optimizer}, [](std::string_view) { return std::nullopt; }});
  };
  test::BootedApplication boot(std::move(o));
  EXPECT_EQ(boot.invoke("popup_pet_quick_menu", "{}"), std::unexpected(std::string("未找到桌宠窗口")));
  test::BootedApplication with_pet{at_login()};
  with_pet.host.fail("app_data_dir", "no folder");
  EXPECT_EQ(with_pet.invoke("popup_pet_quick_menu", "{}"), std::unexpected(std::string("no folder")));
  with_pet.host.fail("app_data_dir", "");
  with_pet.host.fail("popup_menu", "no pointer");
  EXPECT_EQ(with_pet.invoke("popup_pet_quick_menu", "{}"), std::unexpected(std::string("no pointer")));
}

TEST_F(Tray, a_saved_or_reset_overlay_relabels_the_selection_in_the_tray) {
  const std::string overlay = core::json::Writer()
                                  .begin_object()
                                  .key("json")
                                  .string(R"({"activePresetId":"sharp_reviewer","tempoMode":"lively"})")
                                  .end_object()
                                  .take();
  ASSERT_TRUE(boot.invoke("save_companion_overlay", overlay));
  auto lines = tray_lines(boot.host);
  EXPECT_EQ(lines[3], "  check persona:fox_gentle 🦊 温润白狐（默认）");
  EXPECT_EQ(lines[4], "  check persona:sharp_reviewer 🖋️ 毒舌主审 [x]");
  EXPECT_EQ(lines[12], "  check tempo:lively 热闹捧场（高频陪伴） [x]");
  ASSERT_TRUE(boot.invoke("reset_companion_overlay", "{}"));
  EXPECT_EQ(tray_lines(boot.host), kChineseTray);
}

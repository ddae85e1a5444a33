#include "prefs/user_preferences.hpp"

#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "core/json_parse.hpp"
#include "prefs/install_client_id.hpp"
#include "prefs/prefs_fixture.hpp"

namespace pemo::prefs {
namespace {

namespace json = core::json;

json::Read<StoredUserPreferences> read_text(std::string_view text, const core::Clock& clock) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return read_stored_user_preferences(*v, clock);
}

// 8-4-4-4-12 lower-case hex digits, "4" opening the third group, one of 8, 9, a, b the fourth.
bool has_uuid_v4_layout(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen != (id[i] == '-')) return false;
    if (!hyphen && std::string_view("0123456789abcdef").find(id[i]) == std::string_view::npos) return false;
  }
  return id[14] == '4' && std::string_view("89ab").find(id[19]) != std::string_view::npos;
}

TEST(InstallClientId, ids_have_the_uuid_v4_layout_and_differ_under_a_frozen_clock) {
  const core::ManualClock clock;
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = generate_install_client_id(clock);
    EXPECT_TRUE(has_uuid_v4_layout(id)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200U);
  const core::ManualClock before_epoch(0, 0);
  EXPECT_TRUE(has_uuid_v4_layout(generate_install_client_id(before_epoch)));
}

TEST(PreferencesReader, empty_object_gives_defaults_with_a_fresh_id_each_time) {
  const core::ManualClock clock;
  auto a = read_text("{}", clock);
  auto b = read_text("{}", clock);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->install_client_id, b->install_client_id);
  EXPECT_EQ(*a, default_stored_user_preferences(a->install_client_id));

  auto blank = read_text(R"({"installClientId":""})", clock);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->install_client_id, "");
}

TEST(PreferencesReader, accepted_values_convert_by_their_member_type) {
  const core::ManualClock clock;
  struct Case {
    const char* text;
    std::function<void(const StoredUserPreferences&)> check;
  };
  const std::vector<Case> cases = {
      {R"({"schemaVersion":0})", [](const auto& p) { EXPECT_EQ(p.schema_version, 0U); }},
      {R"({"schemaVersion":4294967295})", [](const auto& p) { EXPECT_EQ(p.schema_version, 4294967295U); }},
      {R"({"magicOptimize":{"idleThresholdSecs":255}})",
       [](const auto& p) { EXPECT_EQ(p.magic_optimize.idle_threshold_secs, 255); }},
      {R"({"magicOptimize":{"stats":{"undone":18446744073709551615}}})",
       [](const auto& p) { EXPECT_EQ(p.magic_optimize.stats.undone, 18446744073709551615ULL); }},
      {R"({"audio":{"typingVolume":5}})", [](const auto& p) { EXPECT_EQ(p.audio.typing_volume, 5.0F); }},
      {R"({"audio":{"typingVolume":1e300}})", [](const auto& p) { EXPECT_TRUE(std::isinf(p.audio.typing_volume)); }},
      {R"({"onboarding":{"completedVersion":null}})",
       [](const auto& p) { EXPECT_FALSE(p.onboarding.completed_version); }},
      {R"({"clientProfile":null})", [](const auto& p) { EXPECT_TRUE(p.client_profile.is_null()); }},
      {R"({"releaseChannel":{"beta":null}})",
       [](const auto& p) { EXPECT_EQ(p.release_channel, ReleaseChannel::beta); }},
      {R"({"audio":{"pianoPiece":"auto_cycle"}})",
       [](const auto& p) { EXPECT_EQ(p.audio.piano_piece, PianoPieceId::auto_cycle); }},
      {R"({"autoClearOnOpen":true,"autoClearOnOpen":false})",
       [](const auto& p) { EXPECT_FALSE(p.auto_clear_on_open); }},
      {R"({"Unknown":1,"audio":{"mystery":[1]},"clientProfile":{"keep":{"z":1,"a":2}}})",
       [](const auto& p) { EXPECT_TRUE(p.client_profile.contains("keep")); }},
      {"[3]",
       [](const auto& p) {
         EXPECT_EQ(p.schema_version, 3U);
         EXPECT_EQ(p.install_client_id.size(), 36U);
       }},
      {R"([2,true,true,true,[false,false,true,"piano"]])",
       [](const auto& p) {
         EXPECT_FALSE(p.audio.enabled);
         EXPECT_EQ(p.audio.typing_tone_mode, TypingToneMode::piano);
         EXPECT_EQ(p.audio.piano_piece, PianoPieceId::fur_elise);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_text(c.text, clock);
    ASSERT_TRUE(r) << r.error();
    c.check(*r);
  }
}

TEST(PreferencesReader, refused_values_fail_the_whole_read_with_their_message) {
  const core::ManualClock clock;
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {R"({"schemaVersion":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"schemaVersion":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"schemaVersion":2.0})", "invalid type: floating point `2.0`, expected u32"},
      {R"({"magicOptimize":{"idleThresholdSecs":300}})", "invalid value: integer `300`, expected u8"},
      {R"({"magicOptimize":{"stats":{"exposures":-1}}})", "invalid value: integer `-1`, expected u64"},
      {R"({"audio":{"typingVolume":"0.5"}})", "invalid type: string \"0.5\", expected f32"},
      {R"({"audio":null})", "invalid type: null, expected struct AudioSettings"},
      {R"({"magicOptimize":null})", "invalid type: null, expected struct MagicOptimizeSettings"},
      {R"({"magicOptimize":{"stats":null}})", "invalid type: null, expected struct MagicOptimizeStats"},
      {R"({"onboarding":null})", "invalid type: null, expected struct OnboardingState"},
      {R"({"customUpdateEndpoint":null})", "invalid type: null, expected a string"},
      {R"({"autoPerchEnabled":null})", "invalid type: null, expected a boolean"},
      {R"({"releaseChannel":"Beta"})", "unknown variant `Beta`, expected `stable` or `beta`"},
      {R"({"releaseChannel":" beta"})", "unknown variant ` beta`, expected `stable` or `beta`"},
      {R"({"releaseChannel":{"beta":1}})", "invalid type: integer `1`, expected unit variant"},
      {R"({"releaseChannel":{}})", "invalid value: map, expected map with a single key"},
      {R"({"releaseChannel":null})", "invalid type: null, expected string or map"},
      {R"({"audio":{"pianoPiece":"fur-elise"}})", nullptr},
      {R"({"preferredRimRatios":{"code":true}})", "invalid type: boolean `true`, expected f64"},
      {R"({"preferredRimRatios":null})", "invalid type: null, expected a map"},
      {"[2,true,true,true,{},{},{},\"stable\",\"\",\"id\",{},null,1]",
       "invalid length 13, expected fewer elements in array"},
      {R"({"audio":[true,true,true,"pebble","fur_elise",0.5,0.5,1]})",
       "invalid length 8, expected fewer elements in array"},
      {"5", "invalid type: integer `5`, expected struct StoredUserPreferences"},
  };
  for (const auto& c : cases) {
    auto r = read_text(c.text, clock);
    ASSERT_FALSE(r) << c.text;
    if (c.message != nullptr) {
      EXPECT_EQ(r.error(), c.message) << c.text;
    } else {
      EXPECT_TRUE(r.error().starts_with("unknown variant `fur-elise`")) << r.error();
    }
  }
}

TEST(PreferencesWriter, compact_form_orders_members_and_sorts_maps_at_every_depth) {
  const core::ManualClock clock;
  auto r = read_text(
      R"({"zzz":1,"preferredRimRatios":{"b":0.5,"a":1},"clientProfile":{"z":{"y":[{"b":1,"a":2}],"x":"line\nbreak 汀禾"},"a":null}})",
      clock);
  ASSERT_TRUE(r);
  r->install_client_id = "id";
  EXPECT_EQ(json::to_json(*r),
            R"({"schemaVersion":2,"autoClearOnOpen":true,"agentBridgeEnabled":true,"autoPerchEnabled":true,)"
            R"("audio":{"enabled":true,"typingSoundEnabled":true,"streamSoundEnabled":false,"typingToneMode":"pebble",)"
            R"("pianoPiece":"fur_elise","typingVolume":0.42,"interactionVolume":0.58},)"
            R"("magicOptimize":{"enabled":true,"consentGranted":false,"idleThresholdSecs":10,"shortcut":"Alt+E",)"
            R"("defaultRole":"auto","thinkingMode":"auto","triageMode":"auto","stats":{"exposures":0,"triggered":0,)"
            R"("succeeded":0,"fallbackCopied":0,"undone":0,"autoMuted":0}},)"
            R"("onboarding":{"status":"pending","completedVersion":null,"updatedAtMs":0},"releaseChannel":"stable",)"
            R"("customUpdateEndpoint":"","installClientId":"id","preferredRimRatios":{"a":1.0,"b":0.5},)"
            R"("clientProfile":{"a":null,"z":{"x":"line\nbreak 汀禾","y":[{"a":2,"b":1}]}}})");
}

TEST(PreferencesWriter, pretty_form_of_the_default_record_matches_the_golden_file) {
  const StoredUserPreferences defaults = default_stored_user_preferences("00000000-0000-4000-8000-000000000000");
  const std::string golden =
      testing::slurp(std::string(PEMO_SOURCE_DIR) + "/tests/prefs/golden/default_preferences.json");
  EXPECT_EQ(json::to_json(defaults, json::Style::pretty), golden);
}

TEST(PreferencesWriter, written_records_read_back_unchanged) {
  const core::ManualClock clock;
  StoredUserPreferences p = default_stored_user_preferences("install-id-1");
  p.audio.typing_volume = 0.1F;
  p.audio.piano_piece = PianoPieceId::twinkle_variations;
  p.onboarding = completed_onboarding(1234);
  p.magic_optimize.stats.auto_muted = 18446744073709551615ULL;
  p.preferred_rim_ratios = {{"Code", 0.25}, {"code", 1.0 / 3.0}};
  p.client_profile = json::Value::parse(R"({"n":-5,"f":1.5,"u":18446744073709551615,"t":"\u0001"})");
  for (auto text : {json::to_json(p), json::to_json(p, json::Style::pretty)}) {
    auto back = read_text(text, clock);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p) << text;
  }
}

}  // namespace
}  // namespace pemo::prefs

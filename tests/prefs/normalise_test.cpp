#include "prefs/normalise.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace pemo::prefs {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

StoredUserPreferences normalised(StoredUserPreferences p) {
  static const core::ManualClock clock;
  return normalise_stored_user_preferences(std::move(p), clock);
}

StoredUserPreferences base() { return default_stored_user_preferences("install-client-id"); }

TEST(Normalise, volumes_fall_back_when_not_finite_and_clamp_otherwise) {
  struct Case {
    float typing, interaction, want_typing, want_interaction;
  };
  for (const Case& c :
       {Case{kNaN, kInf, 0.42F, 0.58F}, Case{1.5F, -0.2F, 1.0F, 0.0F}, Case{-kInf, 0.3F, 0.42F, 0.3F}}) {
    StoredUserPreferences p = base();
    p.audio.typing_volume = c.typing;
    p.audio.interaction_volume = c.interaction;
    p = normalised(p);
    EXPECT_EQ(p.audio.typing_volume, c.want_typing);
    EXPECT_EQ(p.audio.interaction_volume, c.want_interaction);
  }
}

TEST(Normalise, magic_settings_are_clamped_trimmed_and_checked) {
  struct Case {
    std::uint8_t idle;
    const char* shortcut;
    const char* role;
    const char* thinking;
    const char* triage;
    MagicOptimizeSettings want;
  };
  auto want = [](std::uint8_t idle, const char* shortcut, const char* role, const char* thinking, const char* triage) {
    MagicOptimizeSettings m;
    m.idle_threshold_secs = idle;
    m.shortcut = shortcut;
    m.default_role = role;
    m.thinking_mode = thinking;
    m.triage_mode = triage;
    return m;
  };
  const std::vector<Case> cases = {
      {0, "   ", " ", "Deep", "OFF", want(5, "Alt+E", "auto", "auto", "auto")},
      {4, " Ctrl+Q ", " coder ", " deep ", " off ", want(5, "Ctrl+Q", "coder", "deep", "off")},
      {31, "Alt+E", "auto", "direct", "on", want(30, "Alt+E", "auto", "direct", "on")},
      {255, "\u3000Alt+X\u3000", "auto", "shallow", "maybe", want(30, "Alt+X", "auto", "auto", "auto")},
      {17, "Alt+E", "auto", "auto", "auto", want(17, "Alt+E", "auto", "auto", "auto")},
  };
  for (const auto& c : cases) {
    MagicOptimizeSettings m;
    m.idle_threshold_secs = c.idle;
    m.shortcut = c.shortcut;
    m.default_role = c.role;
    m.thinking_mode = c.thinking;
    m.triage_mode = c.triage;
    m.consent_granted = true;
    m.stats.undone = 7;
    MagicOptimizeSettings expected = c.want;
    expected.consent_granted = true;
    expected.stats.undone = 7;
    EXPECT_EQ(normalise_magic_optimize_settings(m), expected) << +c.idle;
  }
}

TEST(Normalise, update_endpoint_must_be_https_and_at_most_512_bytes) {
  const std::string long_tail(512 - 8 - 1, 'a');
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"  https://updates.example/m.json \n", "https://updates.example/m.json"},
      {"HTTPS://Updates.Example/", "HTTPS://Updates.Example/"},
      {"https://", "https://"},
      {"http://updates.example/", ""},
      {"updates.example", ""},
      {"https://" + long_tail + "x", "https://" + long_tail + "x"},
      {"https://" + long_tail + "xy", ""},
  };
  for (const auto& c : cases) {
    StoredUserPreferences p = base();
    p.custom_update_endpoint = c.in;
    EXPECT_EQ(normalised(p).custom_update_endpoint, c.out) << c.in.size();
  }
}

TEST(Normalise, install_client_id_of_8_to_80_bytes_stays_trimmed_and_others_are_replaced) {
  struct Case {
    std::string in;
    bool kept;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"1234567", false, ""},
      {"12345678", true, "12345678"},
      {std::string(80, 'a'), true, std::string(80, 'a')},
      {std::string(81, 'a'), false, ""},
      {"  12345678  ", true, "12345678"},
      {"   ", false, ""},
  };
  for (const auto& c : cases) {
    StoredUserPreferences p = base();
    p.install_client_id = c.in;
    const std::string id = normalised(p).install_client_id;
    if (c.kept) {
      EXPECT_EQ(id, c.out);
    } else {
      EXPECT_EQ(id.size(), 36U) << c.in;
    }
  }
}

TEST(Normalise, schema_and_completed_version) {
  for (std::uint32_t v : {0U, 1U, 7U}) {
    StoredUserPreferences p = base();
    p.schema_version = v;
    EXPECT_EQ(normalised(p).schema_version, 2U);
  }
  StoredUserPreferences p = base();
  p.onboarding.completed_version = "  ";
  EXPECT_FALSE(normalised(p).onboarding.completed_version);
  p.onboarding.completed_version = " 2.1.7 ";
  EXPECT_EQ(normalised(p).onboarding.completed_version, "2.1.7");
}

TEST(Normalise, rim_ratios_are_trimmed_clamped_and_capped_at_64_entries) {
  StoredUserPreferences p = base();
  for (int i = 0; i < 70; ++i)
    p.preferred_rim_ratios[std::string("app") + (i < 10 ? "0" : "") + std::to_string(i)] = 0.5;
  RimRatioMap got = normalised(p).preferred_rim_ratios;
  ASSERT_EQ(got.size(), 64U);
  EXPECT_EQ(got.begin()->first, "app00");
  EXPECT_EQ(got.rbegin()->first, "app63");

  p.preferred_rim_ratios = {
      {" a", 0.1}, {"a", 0.9}, {"big", 1.7}, {"neg", -3}, {"nan", std::numeric_limits<double>::quiet_NaN()},
      {"  ", 0.5}};
  got = normalised(p).preferred_rim_ratios;
  EXPECT_EQ(got, (RimRatioMap{{"a", 0.9}, {"big", 1.0}, {"neg", 0.0}}));

  // Once full, even an entry that would only replace a value is dropped.
  p.preferred_rim_ratios.clear();
  p.preferred_rim_ratios[" z"] = 0.1;
  for (int i = 0; i < 63; ++i) p.preferred_rim_ratios["k" + std::to_string(100 + i)] = 0.5;
  p.preferred_rim_ratios["z"] = 0.9;
  got = normalised(p).preferred_rim_ratios;
  EXPECT_EQ(got.size(), 64U);
  EXPECT_EQ(got["z"], 0.1);
}

TEST(Normalise, normalising_twice_changes_nothing_more) {
  StoredUserPreferences p = base();
  p.audio.typing_volume = 3;
  p.magic_optimize.shortcut = " Alt+W ";
  p.preferred_rim_ratios = {{" x ", 2.0}};
  p.custom_update_endpoint = "  https://x ";
  const StoredUserPreferences once = normalised(p);
  EXPECT_EQ(normalised(once), once);
}

TEST(Normalise, release_channel_text_is_trimmed_and_case_folded) {
  struct Case {
    const char* text;
    std::optional<ReleaseChannel> want;
  };
  for (const Case& c : {Case{" beta ", ReleaseChannel::beta}, Case{"BETA", ReleaseChannel::beta},
                        Case{"Stable", ReleaseChannel::stable}, Case{"beta2", std::nullopt}, Case{"", std::nullopt}}) {
    EXPECT_EQ(parse_release_channel(c.text), c.want) << c.text;
  }
}

}  // namespace
}  // namespace pemo::prefs

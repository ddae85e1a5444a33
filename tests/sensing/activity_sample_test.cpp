#include "sensing/activity_sample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json_parse.hpp"
#include "sensing/key_strike_event.hpp"
#include "support/golden_payloads.hpp"

using namespace pemo::sensing;
namespace json = pemo::core::json;
using pemo::test::golden_payload;

TEST(ActivitySampleJson, keys_in_order_and_floats_in_their_own_shortest_form) {
  struct Case {
    ActivitySample sample;
    std::string text;
  };
  const Case cases[] = {
      {{123.4F, ActivityState::typing, 4.0F, 0.5F, true}, golden_payload("activity-sample.typing")},
      {{0.0F, ActivityState::sleepy, 0.1F, 90.448F, false}, golden_payload("activity-sample.sleepy")},
      {{std::numeric_limits<float>::infinity(), ActivityState::dancing, 0.0F, 0.0F, false},
       golden_payload("activity-sample.infinite-rate")},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_json(c.sample), c.text);
}

TEST(ActivitySampleJson, every_state_has_its_lower_case_word_in_order) {
  const char* words[] = {"idle", "typing", "peeking", "dancing", "cooldown", "browsing", "fidget", "sleepy"};
  for (std::uint8_t i = 0; i < 8; ++i) {
    EXPECT_EQ(json::spelling_of(static_cast<ActivityState>(i)), words[i]);
    EXPECT_EQ(json::read_value<ActivityState>(json::Value(words[i])), static_cast<ActivityState>(i));
  }
}

TEST(ActivitySampleJson, reads_back_what_it_writes_and_names_what_is_wrong) {
  const ActivitySample s{40.2F, ActivityState::browsing, 1.5F, 3.25F, true};
  EXPECT_EQ(json::read_value<ActivitySample>(*json::parse(json::to_json(s))), s);
  const auto nan = json::read_value<ActivitySample>(*json::parse(
      R"({"ewmaKpm":null,"state":"idle","sustainedTypingSecs":0.0,"idleSecs":0.0,"clipboardJustCopied":false})"));
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(nan->ewma_kpm));
  EXPECT_EQ(json::read_value<ActivitySample>(
                *json::parse(R"({"ewmaKpm":1,"state":"idle","sustainedTypingSecs":0,"idleSecs":0})"))
                .error(),
            "missing field `clipboardJustCopied`");
  EXPECT_EQ(json::read_value<ActivityState>(json::Value("napping")).error(),
            "unknown variant `napping`, expected one of `idle`, `typing`, `peeking`, `dancing`, `cooldown`, "
            "`browsing`, `fidget`, `sleepy`");
}

TEST(KeyStrikeEventJson, keys_in_order_and_round_trip) {
  const KeyStrikeEvent e{Hand::right, 42, 30.0F, ActivityState::peeking, 1'767'225'600'123U};
  const std::string text = json::to_json(e);
  EXPECT_EQ(text, golden_payload("key-strike.right"));
  EXPECT_EQ(json::read_value<KeyStrikeEvent>(*json::parse(text)), e);
  EXPECT_EQ(json::read_value<KeyStrikeEvent>(
                *json::parse(R"({"hand":"both","seq":1,"kpm":1,"state":"idle","observedAtMs":0})"))
                .error(),
            "unknown variant `both`, expected `left` or `right`");
}

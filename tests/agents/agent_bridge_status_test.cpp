// Status words, bubble texts, payload forms and delivery of agent reports.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agents/agent_bridge_test_client.hpp"
#include "agents/agent_status.hpp"
#include "agents/agent_status_delivery.hpp"
#include "core/json_parse.hpp"

namespace pemo::agents {
namespace {

using enum AgentStatus;

TEST(AgentStatusWord, words_fold_into_the_five_statuses) {
  struct Case {
    std::string_view word;
    std::optional<AgentStatus> status;
  };
  const Case cases[] = {
      {"start", thinking},
      {"coding", thinking},
      {"Running", thinking},
      {"working", thinking},
      {"input", waiting},
      {"permission", waiting},
      {"notification", waiting},
      {"  Awaiting_Confirmation \t", waiting},
      {"COMPLETED", done},
      {"happy", done},
      {"stop", done},
      {"success", done},
      {"ERR", error},
      {"failed", error},
      {"clear", idle},
      {"reset", idle},
      {"\u3000idle\u00a0", idle},
      {"stopped", {}},
      {"", {}},
      {" \t ", {}},
      {"awaiting confirmation", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_agent_status_word(c.word), c.status) << c.word;
}

TEST(AgentStatusText, texts_are_cleaned_and_cut_for_the_bubble) {
  struct Case {
    std::string_view text;
    std::size_t limit;
    std::optional<std::string> cleaned;
  };
  const Case cases[] = {
      {"Claude Code", 18, "Claude Code"},
      {"abcdefghijklmnopqrst", 18, "abcdefghijklmnopq\u2026"},  // 20 characters → 17 and the ellipsis
      {"abcdefghijklmnopqr", 18, "abcdefghijklmnopqr"},         // exactly 18 stays
      {"\x01 <> \x7f\t<<>>\n", 42, std::nullopt},
      {"tests\tpassed\r\n\r\nall   green", 42, "tests passed all green"},
      {"<script>alert(1)</script>", 42, "scriptalert(1)/script"},
      {"\u00a0 spaced\u2003out \u0085", 42, "spaced out"},
      {"\xC2\x90x\xC2\x9Fy", 42, "x y"},  // C1 controls
      {"\u4f60\u597d\u4e16\u754c\u4f60\u597d", 5, "\u4f60\u597d\u4e16\u754c\u2026"},
      {"", 18, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize_agent_text(c.text, c.limit), c.cleaned) << c.text;
}

TEST(AgentStatusPayloadBuild, report_becomes_payload_or_unsupported_status) {
  auto built = build_agent_status_payload({.status = " Done ", .agent = "  my\tagent  ", .message = "<>"});
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(*built, (AgentStatusPayload{.status = done, .agent = "my agent", .message = std::nullopt}));
  EXPECT_EQ(build_agent_status_payload({.status = "nope", .agent = {}, .message = {}}).error(), "unsupported status");
  EXPECT_EQ(build_agent_status_payload({.status = "", .agent = "x", .message = {}}).error(), "unsupported status");
}

TEST(AgentStatusPayloadJson, payload_is_written_in_key_order_and_reads_back) {
  const AgentStatusPayload full{.status = waiting, .agent = "ci \"bot\"", .message = "\u4f60\u597d"};
  const AgentStatusPayload bare{.status = idle, .agent = std::nullopt, .message = std::nullopt};
  EXPECT_EQ(serialize_agent_status_payload(full),
            "{\"status\":\"waiting\",\"agent\":\"ci \\\"bot\\\"\",\"message\":\"\u4f60\u597d\"}");
  EXPECT_EQ(serialize_agent_status_payload(bare), R"({"status":"idle","agent":null,"message":null})");
  EXPECT_EQ(serialize_agent_status(error), R"("error")");
  for (const auto& p : {full, bare}) {
    EXPECT_EQ(read_agent_status_payload(*core::json::parse(serialize_agent_status_payload(p))), p);
  }
  EXPECT_FALSE(read_agent_status_payload(*core::json::parse(R"({"status":"busy"})")).has_value());
}

TEST(IncomingAgentEventJson, reports_are_read_from_objects_only_with_each_field_once) {
  struct Case {
    std::string_view json;
    std::optional<IncomingAgentEvent> event;
  };
  const Case cases[] = {
      {R"({"status":"done","agent":"a","message":"m"})", IncomingAgentEvent{"done", "a", "m"}},
      {R"({"msg":"m"})", IncomingAgentEvent{"", std::nullopt, "m"}},
      {R"({"agent":null,"message":null,"other":[1,{"msg":2}]})", IncomingAgentEvent{}},
      {R"( {"status":"done"} )", IncomingAgentEvent{"done", std::nullopt, std::nullopt}},
      {R"({"message":"a","msg":"b"})", std::nullopt},
      {R"({"agent":"a","agent":"a"})", std::nullopt},
      {R"({"other":1,"other":2,"status":"x"})", IncomingAgentEvent{"x", std::nullopt, std::nullopt}},
      {R"({"status":true})", std::nullopt},
      {R"({"message":{}})", std::nullopt},
      {R"("done")", std::nullopt},
      {R"(null)", std::nullopt},
      {R"({"status":"done"}{})", std::nullopt},
      {"\xEF\xBB\xBF{}", std::nullopt},
      {R"({"status":"done")", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto read = deserialize_incoming_agent_event(c.json);
    EXPECT_EQ(read.has_value(), c.event.has_value()) << c.json;
    if (read && c.event) {
      EXPECT_EQ(*read, *c.event) << c.json;
    }
  }
  const IncomingAgentEvent round{"waiting", "a", std::nullopt};
  EXPECT_EQ(deserialize_incoming_agent_event(serialize_incoming_agent_event(round)), round);
}

TEST(AgentStatusDelivery, delivery_plays_the_cue_and_emits_only_when_enabled) {
  testing::RecordingDelivery recorder;
  const AgentStatusDelivery delivery = recorder.callbacks();
  for (const AgentStatus status : {thinking, waiting, done, error, idle}) {
    EXPECT_TRUE(deliver_agent_status(delivery, {.status = status, .agent = {}, .message = {}}));
  }
  auto seen = recorder.take();
  EXPECT_EQ(seen.cues, (std::vector<AgentCue>{{6, "pet_pat"}, {15, "optimize_done"}, {14, "panel_open"}}));
  EXPECT_EQ(seen.events.size(), 5U);

  recorder.enabled = false;
  EXPECT_FALSE(deliver_agent_status(delivery, {.status = done, .agent = {}, .message = {}}));
  seen = recorder.take();
  EXPECT_TRUE(seen.cues.empty());
  EXPECT_TRUE(seen.events.empty());
}

TEST(AgentStatusDemo, demo_defaults_only_absent_arguments) {
  testing::RecordingDelivery recorder;
  const AgentStatusDelivery delivery = recorder.callbacks();
  EXPECT_TRUE(trigger_agent_status_demo(delivery, std::nullopt, std::nullopt));
  EXPECT_TRUE(trigger_agent_status_demo(delivery, "stop", ""));
  EXPECT_FALSE(trigger_agent_status_demo(delivery, "", std::nullopt));
  EXPECT_FALSE(trigger_agent_status_demo(delivery, "stopped", std::nullopt));
  auto seen = recorder.take();
  EXPECT_EQ(seen.events,
            (std::vector<AgentStatusPayload>{{done, "Claude Code", std::nullopt}, {done, std::nullopt, std::nullopt}}));
  EXPECT_EQ(seen.cues, (std::vector<AgentCue>{{15, "optimize_done"}, {15, "optimize_done"}}));

  recorder.enabled = false;
  EXPECT_FALSE(trigger_agent_status_demo(delivery, std::nullopt, std::nullopt));
  EXPECT_TRUE(recorder.take().events.empty());
}

}  // namespace
}  // namespace pemo::agents

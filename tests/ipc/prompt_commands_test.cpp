// The optimizer's model commands through the dispatcher, against a scripted model service.
#include <gtest/gtest.h>

#include <future>

#include "support/booted_application.hpp"
#include "support/mock_http_server.hpp"

using namespace pemo;

using pemo::test::optimize_request_args;

TEST(PromptCommands, a_streamed_reply_becomes_events_then_a_null_answer) {
  pemo::test::MockHttpServer model;
  model.push(
      pemo::test::ScriptedReply::text(200, "text/event-stream",
                                      "data: {\"choices\":[{\"delta\":{\"content\":\"周报\"}}]}\n\n"
                                      "data: {\"choices\":[{\"delta\":{\"content\":\"提纲\"}}]}\n\ndata: [DONE]\n\n"));
  pemo::test::BootedApplication app;
  const auto answer = app.invoke("stream_optimize_prompt", optimize_request_args(model.base_url()));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "null");
  std::string text;
  bool done = false;
  for (const auto& e : app.host.events()) {
    if (e.name != "pemo://optimize-stream") continue;
    const auto payload = nlohmann::json::parse(e.payload);
    text += payload["delta"].get<std::string>();
    done = payload["done"].get<bool>();
  }
  EXPECT_EQ(text, "周报提纲");
  EXPECT_TRUE(done);  // the last event is the final one
  const auto requests = model.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].target, "/chat/completions");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-test");
}

TEST(PromptCommands, argument_errors_name_the_record_and_nothing_is_sent) {
  pemo::test::MockHttpServer model;
  pemo::test::BootedApplication app;
  const auto answer = app.invoke("test_llm_connection", R"({"req":["https://x","k","m"]})");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().rfind("invalid args `req` for command `test_llm_connection`: invalid length 3", 0), 0U)
      << answer.error();
  EXPECT_TRUE(model.requests().empty());
}

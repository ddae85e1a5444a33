// Replies of the smallest pieces through the whole back end: pemo-harness with its loopback model
// service streaming one-character deltas, each in a data line of its own, or a text cut every few
// UTF-16 units as a JavaScript server cuts it. The panel's events must carry the same text in the
// same order, and the main thread's queue must stay short however many pieces arrive, as the
// chunks that wait for the main thread are joined.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/json_parse.hpp"
#include "harness/harness_process.hpp"
#include "support/crumb_reply.hpp"

namespace pemo::test {
namespace {

namespace json = core::json;

// About 18 MB of stream: many times more pieces than a queue filled one per piece could hide.
constexpr std::uint32_t kCrumbs = 400'000;
// The events of one run that may wait at once (a chunk, the final event) with room for the
// program's own closures; one closure per piece would be hundreds of thousands.
constexpr std::uint64_t kLongestQueue = 16;

const std::string kRequest =
    R"({"request":{"rawInput":"写","isAutoRole":false,"roleId":"general","thinkingMode":"direct",)"
    R"("triageMode":"never","roleTitle":"通用","roleSystemSpec":"","candidateRoles":[],"uiLocale":"en",)"
    R"("apiBaseUrl":"<chat>/v1","apiKey":"sk-test","modelName":"m1"}})";

struct Relayed {
  std::string text;
  std::size_t events = 0;
  bool done = false;
  std::optional<std::string> result;
  std::optional<std::uint64_t> longest_queue;
};

Relayed read_output(const std::string& output) {
  Relayed seen;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const auto value = json::parse(line);
    if (!value || !value->is_object()) continue;
    if (value->value("event", "") == "pemo://optimize-stream") {
      const auto& payload = (*value)["payload"];
      seen.text += payload.value("delta", "");
      seen.done = seen.done || payload.value("done", false);
      ++seen.events;
    } else if (value->contains("result")) {
      seen.result = json::to_compact((*value)["result"]);
    } else if (value->value("desktop", "") == "main_queue") {
      seen.longest_queue = (*value)["longest"].get<std::uint64_t>();
    }
  }
  return seen;
}

TEST(CrumbStream, one_character_pieces_reach_the_pages_whole_and_in_order_through_a_short_queue) {
  const std::string input = R"({"desktop":{"chat_reply":{"crumbs":)" + std::to_string(kCrumbs) + "}}}\n" +
                            R"({"invoke":"stream_optimize_prompt","args":)" + kRequest + "}\n" +
                            R"({"desktop":{"main_queue":true}})" + "\n" + R"({"quit":true})" + "\n";

  const Relayed seen = read_output(run_harness({"--chat-mock", "--bridge-port", "0"}, "", input));

  const std::string want = crumb_text(kCrumbs);
  EXPECT_EQ(seen.result, "null");
  EXPECT_TRUE(seen.done) << "no final event";
  EXPECT_EQ(seen.text.size(), want.size());
  EXPECT_TRUE(seen.text == want) << "the text differs from what was sent";
  ASSERT_TRUE(seen.longest_queue.has_value());
  EXPECT_LE(*seen.longest_queue, kLongestQueue);
  EXPECT_LT(seen.events, kCrumbs) << "every piece had an event of its own";
}

// Cut every 7 UTF-16 units, each fox's halves fall into two data lines, the first as
// "abcdef\ud83e", the second as "\udd8aghijkl".
TEST(CrumbStream, an_emoji_cut_between_two_pieces_reaches_the_pages_whole) {
  const std::string text = "abcdef🦊ghijkl🦊m";
  const std::string input = R"({"desktop":{"chat_reply":{"pieces":[")" + text + R"("],"utf16Units":7}}})" + "\n" +
                            R"({"invoke":"stream_optimize_prompt","args":)" + kRequest + "}\n" + R"({"quit":true})" +
                            "\n";

  const Relayed seen = read_output(run_harness({"--chat-mock", "--bridge-port", "0"}, "", input));

  EXPECT_EQ(seen.result, "null");
  EXPECT_TRUE(seen.done) << "no final event";
  EXPECT_EQ(seen.text, text);
}

}  // namespace
}  // namespace pemo::test

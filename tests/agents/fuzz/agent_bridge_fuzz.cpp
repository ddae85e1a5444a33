// Fuzzes the agent bridge's request side: framing, the request parser with its query decoder and
// JSON reader, and the answers. Any input must end in one of the five outcomes, every answer must
// declare its true length and carry valid JSON, and decoded texts must be valid UTF-8.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "agents/agent_bridge_request.hpp"
#include "agents/agent_status.hpp"
#include "core/json_parse.hpp"
#include "core/unicode.hpp"

namespace {

using namespace pemo::agents;
namespace unicode = pemo::core::unicode;

void require(bool holds) {
  if (!holds) std::abort();
}

void check_text(const std::optional<std::string>& text, std::size_t limit) {
  if (!text) return;
  require(unicode::is_valid_utf8(*text));
  require(!text->empty() && unicode::count_scalars(*text) <= limit);
  require(text->find_first_of("<>") == std::string::npos);
}

void check_outcome(const AgentBridgeOutcome& outcome) {
  static constexpr std::array<std::string_view, 5> kMessages = {
      kIncompleteHeader, kEmptyRequestLine, kUnsupportedMethod, kInvalidJsonPayload, kUnsupportedStatus};
  if (const auto* bad = std::get_if<bridge_outcome::BadRequest>(&outcome)) {
    require(std::ranges::find(kMessages, bad->message) != kMessages.end());
  }
  if (const auto* event = std::get_if<bridge_outcome::Event>(&outcome)) {
    check_text(event->payload.agent, kAgentNameLimit);
    check_text(event->payload.message, kAgentMessageLimit);
    const std::string json = serialize_agent_status_payload(event->payload);
    require(read_agent_status_payload(*pemo::core::json::parse(json)) == event->payload);
  }
}

void check_answer(const AgentBridgeOutcome& outcome, bool delivered) {
  static constexpr std::array<std::string_view, 4> kStatuses = {"200 OK", "400 Bad Request", "403 Forbidden",
                                                                "404 Not Found"};
  const AgentBridgeAnswer answer = agent_bridge_answer(outcome, delivered);
  require(std::ranges::find(kStatuses, answer.status) != kStatuses.end());
  const std::string bytes = format_agent_bridge_response(answer.status, answer.body);
  const std::size_t head_end = bytes.find("\r\n\r\n");
  require(head_end != std::string::npos);
  const std::string_view body = std::string_view(bytes).substr(head_end + 4);
  require(declared_body_length(std::string_view(bytes).substr(0, head_end + 4)) == body.size());
  const auto parsed = pemo::core::json::parse(body);
  require(parsed.has_value() && parsed->is_object());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the engine hands over raw bytes
  const std::string_view bytes(reinterpret_cast<const char*>(data), std::min(size, kAgentBridgeBufferBytes));
  static const AgentBridgeAccess access{{"pemo://localhost", "http://pemo.localhost"}};

  (void)agent_bridge_request_complete(bytes);
  const AgentBridgeOutcome outcome = parse_agent_bridge_request(bytes, access);
  check_outcome(outcome);
  check_answer(outcome, false);
  check_answer(outcome, true);

  require(unicode::is_valid_utf8(percent_decode_query_value(bytes)));
  const IncomingAgentEvent event = parse_agent_event_query(bytes);
  require(unicode::is_valid_utf8(event.status));
  if (const auto read = deserialize_incoming_agent_event(bytes)) {
    require(deserialize_incoming_agent_event(serialize_incoming_agent_event(*read)) == *read);
  }
  return 0;
}

#include "agents/agent_status.hpp"

#include <algorithm>
#include <utility>

#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/unicode.hpp"

namespace pemo::agents {

namespace json = core::json;
namespace unicode = core::unicode;

namespace {

struct StatusWord {
  std::string_view word;
  AgentStatus status;
};

constexpr std::array<StatusWord, 24> kStatusWords = {{
    {"start", AgentStatus::thinking},
    {"thinking", AgentStatus::thinking},
    {"coding", AgentStatus::thinking},
    {"running", AgentStatus::thinking},
    {"working", AgentStatus::thinking},
    {"input", AgentStatus::waiting},
    {"waiting", AgentStatus::waiting},
    {"confirm", AgentStatus::waiting},
    {"permission", AgentStatus::waiting},
    {"notification", AgentStatus::waiting},
    {"awaiting_confirmation", AgentStatus::waiting},
    {"happy", AgentStatus::done},
    {"done", AgentStatus::done},
    {"stop", AgentStatus::done},
    {"complete", AgentStatus::done},
    {"completed", AgentStatus::done},
    {"success", AgentStatus::done},
    {"err", AgentStatus::error},
    {"error", AgentStatus::error},
    {"fail", AgentStatus::error},
    {"failed", AgentStatus::error},
    {"clear", AgentStatus::idle},
    {"reset", AgentStatus::idle},
    {"idle", AgentStatus::idle},
}};

constexpr std::string_view kEllipsis = "\u2026";

bool is_control(char32_t cp) { return cp <= 0x1FU || (cp >= 0x7FU && cp <= 0x9FU); }

// Which of the report's fields a top-level key fills; the two message keys fill the same one.
enum class ReportField : std::uint8_t { status, agent, message };

std::optional<ReportField> report_field(std::string_view key) {
  if (key == "status") return ReportField::status;
  if (key == "agent") return ReportField::agent;
  if (key == "message" || key == "msg") return ReportField::message;
  return std::nullopt;
}

// Finds the first report field named twice among the top-level keys. The generic value keeps only
// the last of equal keys and merges nothing across aliases, so this needs its own pass.
class DuplicateFieldScan final : public nlohmann::json_sax<json::Value> {
 public:
  [[nodiscard]] const std::optional<std::string>& duplicate() const { return duplicate_; }

  bool null() override { return true; }
  bool boolean(bool /*val*/) override { return true; }
  bool number_integer(number_integer_t /*val*/) override { return true; }
  bool number_unsigned(number_unsigned_t /*val*/) override { return true; }
  bool number_float(number_float_t /*val*/, const string_t& /*s*/) override { return true; }
  bool string(string_t& /*val*/) override { return true; }
  bool binary(binary_t& /*val*/) override { return true; }
  bool start_object(std::size_t /*elements*/) override { return ++depth_, true; }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t /*elements*/) override { return ++depth_, true; }
  bool end_array() override { return --depth_, true; }
  bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& /*ex*/) override {
    return false;
  }
  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    const auto field = report_field(name);
    if (!field) return true;
    const auto index = static_cast<std::size_t>(*field);
    if (seen_[index]) {
      duplicate_ = "duplicate field `" + std::string(name) + "`";
      return false;
    }
    seen_[index] = true;
    return true;
  }

 private:
  int depth_ = 0;
  std::array<bool, 3> seen_{};
  std::optional<std::string> duplicate_;
};

json::Read<std::optional<std::string>> read_optional_text(const json::Value& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end()) return std::optional<std::string>{};
  return json::read_optional(*it, json::read_string);
}

}  // namespace

std::string_view agent_status_name(AgentStatus status) { return kAgentStatusNames[static_cast<std::size_t>(status)]; }

std::optional<AgentStatus> parse_agent_status_word(std::string_view word) {
  const std::string_view trimmed = unicode::trim(word);
  if (trimmed.empty()) return std::nullopt;
  const std::string lowered = unicode::to_ascii_lower(trimmed);
  const auto* hit = std::ranges::find(kStatusWords, std::string_view(lowered), &StatusWord::word);
  if (hit == kStatusWords.end()) return std::nullopt;
  return hit->status;
}

std::optional<std::string> sanitize_agent_text(std::string_view text, std::size_t limit) {
  std::string joined;
  bool pending_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = unicode::decode_next(text, pos);
    if (cp == '<' || cp == '>') continue;
    if (is_control(cp)) cp = ' ';
    if (unicode::is_white_space(cp)) {
      pending_space = !joined.empty();
      continue;
    }
    if (pending_space) joined.push_back(' ');
    pending_space = false;
    unicode::append_utf8(joined, cp);
  }
  if (joined.empty()) return std::nullopt;
  if (unicode::count_scalars(joined) <= limit) return joined;
  std::string cut(unicode::take_scalars(joined, limit - 1));
  cut += kEllipsis;
  return cut;
}

std::expected<AgentStatusPayload, std::string> build_agent_status_payload(IncomingAgentEvent event) {
  const auto status = parse_agent_status_word(event.status);
  if (!status) return std::unexpected(std::string(kUnsupportedStatus));
  AgentStatusPayload payload{.status = *status, .agent = std::nullopt, .message = std::nullopt};
  if (event.agent) payload.agent = sanitize_agent_text(*event.agent, kAgentNameLimit);
  if (event.message) payload.message = sanitize_agent_text(*event.message, kAgentMessageLimit);
  return payload;
}

std::string serialize_agent_status(AgentStatus status) {
  json::Writer w;
  w.string(agent_status_name(status));
  return w.take();
}

std::string serialize_agent_status_payload(const AgentStatusPayload& payload) {
  json::Writer w;
  w.begin_object();
  w.key("status").string(agent_status_name(payload.status));
  w.key("agent").optional_string(payload.agent);
  w.key("message").optional_string(payload.message);
  w.end_object();
  return w.take();
}

json::Read<AgentStatusPayload> read_agent_status_payload(const json::Value& v) {
  AgentStatusPayload payload;
  std::size_t status_index = 0;
  auto read =
      json::RecordReader(v, "AgentStatusPayload")
          .required("status", status_index, [](const json::Value& s) { return json::read_enum(s, kAgentStatusNames); })
          .optional("agent", payload.agent, json::read_string)
          .optional("message", payload.message, json::read_string)
          .read();
  if (!read) return std::unexpected(std::move(read.error()));
  payload.status = static_cast<AgentStatus>(status_index);
  return payload;
}

std::string serialize_incoming_agent_event(const IncomingAgentEvent& event) {
  json::Writer w;
  w.begin_object();
  w.key("status").string(event.status);
  w.key("agent").optional_string(event.agent);
  w.key("message").optional_string(event.message);
  w.end_object();
  return w.take();
}

json::Read<IncomingAgentEvent> deserialize_incoming_agent_event(std::string_view json_text) {
  auto value = json::parse(json_text);
  if (!value) return std::unexpected(std::move(value.error()));
  if (!value->is_object()) return std::unexpected(json::invalid_type(*value, "struct IncomingAgentEvent"));
  DuplicateFieldScan scan;
  (void)json::Value::sax_parse(json_text, &scan);
  if (scan.duplicate()) return std::unexpected(*scan.duplicate());

  IncomingAgentEvent event;
  if (const auto it = value->find("status"); it != value->end()) {
    auto status = json::read_string(*it);
    if (!status) return std::unexpected(std::move(status.error()));
    event.status = std::move(*status);
  }
  auto agent = read_optional_text(*value, "agent");
  if (!agent) return std::unexpected(std::move(agent.error()));
  auto message = read_optional_text(*value, value->contains("msg") ? "msg" : "message");
  if (!message) return std::unexpected(std::move(message.error()));
  event.agent = std::move(*agent);
  event.message = std::move(*message);
  return event;
}

}  // namespace pemo::agents

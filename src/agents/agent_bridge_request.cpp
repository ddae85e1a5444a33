#include "agents/agent_bridge_request.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "core/json_write.hpp"
#include "core/unicode.hpp"

namespace pemo::agents {

namespace unicode = core::unicode;
namespace outcome = bridge_outcome;

namespace {

constexpr std::string_view kCrLfCrLf = "\r\n\r\n";

// Lines split at LF with one trailing CR removed.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// The pieces of `text` between runs of white space.
std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t piece_start = std::string_view::npos;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const bool space = unicode::is_white_space(unicode::decode_next(text, pos));
    if (space && piece_start != std::string_view::npos) {
      pieces.push_back(text.substr(piece_start, at - piece_start));
      piece_start = std::string_view::npos;
    } else if (!space && piece_start == std::string_view::npos) {
      piece_start = at;
    }
  }
  if (piece_start != std::string_view::npos) pieces.push_back(text.substr(piece_start));
  return pieces;
}

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  return a.size() == b.size() && unicode::to_ascii_lower(a) == unicode::to_ascii_lower(b);
}

bool is_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// An optional "+" and then digits only, within 64 bits.
std::optional<std::uint64_t> parse_plain_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (!is_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10U) return std::nullopt;
    value = value * 10U + digit;
  }
  return value;
}

// A Host naming this machine's loopback interface, with or without a port. Any other name is how
// a web page reaches a loopback server through a rebound DNS name.
bool is_loopback_host(std::string_view host) {
  static constexpr std::array<std::string_view, 3> kLoopbackNames = {"127.0.0.1", "localhost", "[::1]"};
  return std::ranges::any_of(kLoopbackNames, [host](std::string_view name) {
    if (!host.starts_with(name)) return false;
    const std::string_view rest = host.substr(name.size());
    return rest.empty() || (rest.front() == ':' && rest.size() <= 6 && is_digits(rest.substr(1)));
  });
}

struct Header {
  std::string name;
  std::string value;
};

std::optional<Header> split_header(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return Header{unicode::to_ascii_lower(unicode::trim(line.substr(0, colon))),
                unicode::to_ascii_lower(unicode::trim(line.substr(colon + 1)))};
}

bool is_foreign(const Header& header, const AgentBridgeAccess& access) {
  if (header.name == "sec-fetch-site") return header.value == "cross-site";
  if (header.name == "origin") {
    return !header.value.empty() && std::ranges::none_of(access.own_origins, [&](const std::string& own) {
      return unicode::to_ascii_lower(own) == header.value;
    });
  }
  if (header.name == "host") return !header.value.empty() && !is_loopback_host(header.value);
  return false;
}

std::string_view strip_nul(std::string_view text) {
  const std::size_t first = text.find_first_not_of('\0');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of('\0') - first + 1);
}

AgentBridgeOutcome event_outcome(IncomingAgentEvent event) {
  auto payload = build_agent_status_payload(std::move(event));
  if (!payload) return outcome::BadRequest{std::move(payload.error())};
  return outcome::Event{std::move(*payload)};
}

AgentBridgeOutcome event_from_body(std::string_view body, std::string_view query) {
  const std::string_view trimmed = unicode::trim(strip_nul(body));
  if (trimmed.empty()) return event_outcome(parse_agent_event_query(query));
  auto event = deserialize_incoming_agent_event(trimmed);
  if (!event) return outcome::BadRequest{std::string(kInvalidJsonPayload)};
  if (event->status.empty() && !query.empty()) {
    IncomingAgentEvent from_query = parse_agent_event_query(query);
    if (!from_query.status.empty()) event->status = std::move(from_query.status);
  }
  return event_outcome(std::move(*event));
}

AgentBridgeOutcome route(std::string_view method, std::string_view target, std::string_view body) {
  const std::size_t mark = target.find('?');
  const std::string_view path = target.substr(0, mark);
  const std::string_view query = mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
  const bool get = equals_ascii_ci(method, "GET");
  if (path == "/health" || path == "/ping") {
    if (get) return outcome::Health{};
    return outcome::NotFound{};
  }
  if (path == "/agent-event" || path == "/notify") {
    if (get) return event_outcome(parse_agent_event_query(query));
    if (equals_ascii_ci(method, "POST")) return event_from_body(body, query);
    return outcome::BadRequest{std::string(kUnsupportedMethod)};
  }
  return outcome::NotFound{};
}

std::string error_body(std::string_view error) {
  core::json::Writer w;
  w.begin_object().key("ok").boolean(false).key("error").string(error).end_object();
  return w.take();
}

}  // namespace

std::optional<std::size_t> find_header_end(std::string_view filled) {
  const std::size_t at = filled.find(kCrLfCrLf);
  if (at == std::string_view::npos) return std::nullopt;
  return at + kCrLfCrLf.size();
}

std::uint64_t declared_body_length(std::string_view header) {
  const std::string text = unicode::to_valid_utf8(header);
  for (const std::string_view line : split_lines(text)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!equals_ascii_ci(unicode::trim(line.substr(0, colon)), "content-length")) continue;
    if (const auto length = parse_plain_decimal(unicode::trim(line.substr(colon + 1)))) return *length;
  }
  return 0;
}

bool agent_bridge_request_complete(std::string_view filled) {
  if (filled.size() < 4) return false;
  const auto header_end = find_header_end(filled);
  if (!header_end) return false;
  const std::uint64_t room = kAgentBridgeBufferBytes - std::min(*header_end, kAgentBridgeBufferBytes);
  const std::uint64_t wanted = std::min(declared_body_length(filled.substr(0, *header_end)), room);
  return filled.size() >= *header_end + wanted;
}

AgentBridgeOutcome parse_agent_bridge_request(std::string_view bytes, const AgentBridgeAccess& access) {
  const std::string text = unicode::to_valid_utf8(bytes);
  std::size_t split = text.find(kCrLfCrLf);
  std::size_t separator = kCrLfCrLf.size();
  if (split == std::string::npos) {
    split = text.find("\n\n");
    separator = 2;
  }
  if (split == std::string::npos) return outcome::BadRequest{std::string(kIncompleteHeader)};
  const std::string_view head = std::string_view(text).substr(0, split);
  const std::string_view body = std::string_view(text).substr(split + separator);
  if (head.empty()) return outcome::BadRequest{std::string(kEmptyRequestLine)};

  const std::vector<std::string_view> lines = split_lines(head);
  const std::vector<std::string_view> words = split_white_space(lines.front());
  const std::string_view method = words.empty() ? std::string_view{} : words[0];
  const std::string_view target = words.size() < 2 ? std::string_view{} : words[1];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto header = split_header(lines[i]);
    if (header && is_foreign(*header, access)) return outcome::Forbidden{};
  }
  return route(method, target, body);
}

IncomingAgentEvent parse_agent_event_query(std::string_view query) {
  IncomingAgentEvent event;
  std::size_t start = 0;
  while (start <= query.size()) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string_view piece = query.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    const std::string key = percent_decode_query_value(piece.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : percent_decode_query_value(piece.substr(eq + 1));
    if (key == "status" || key == "state")
      event.status = std::move(value);
    else if (key == "agent" || key == "source")
      event.agent = std::move(value);
    else if (key == "message" || key == "msg" || key == "text")
      event.message = std::move(value);
  }
  return event;
}

std::string percent_decode_query_value(std::string_view bytes) {
  const auto hex = [](char c) -> std::optional<unsigned> {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
  };
  std::string raw;
  raw.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '+') {
      raw.push_back(' ');
    } else if (c == '%' && i + 2 < bytes.size() && hex(bytes[i + 1]) && hex(bytes[i + 2])) {
      raw.push_back(static_cast<char>((*hex(bytes[i + 1]) << 4U) | *hex(bytes[i + 2])));
      i += 2;
    } else {
      raw.push_back(c);
    }
  }
  return unicode::to_valid_utf8(raw);
}

AgentBridgeAnswer agent_bridge_answer(const AgentBridgeOutcome& result, bool delivered) {
  struct Visitor {
    bool delivered;
    AgentBridgeAnswer operator()(const outcome::Health&) const {
      return {"200 OK", R"({"ok":true,"service":"pemo-agent-bridge"})"};
    }
    AgentBridgeAnswer operator()(const outcome::Event&) const {
      return {"200 OK", delivered ? R"({"ok":true,"delivered":true})" : R"({"ok":true,"delivered":false})"};
    }
    AgentBridgeAnswer operator()(const outcome::Forbidden&) const {
      return {"403 Forbidden", error_body("forbidden origin")};
    }
    AgentBridgeAnswer operator()(const outcome::NotFound&) const { return {"404 Not Found", error_body("not found")}; }
    AgentBridgeAnswer operator()(const outcome::BadRequest& bad) const {
      return {"400 Bad Request", error_body(bad.message)};
    }
  };
  return std::visit(Visitor{delivered}, result);
}

std::string format_agent_bridge_response(std::string_view status, std::string_view body) {
  std::string out = "HTTP/1.1 ";
  out += status;
  out += "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: ";
  out += std::to_string(body.size());
  out += "\r\nConnection: close\r\n\r\n";
  out += body;
  return out;
}

}  // namespace pemo::agents

#include "prompt/stream_header_parser.hpp"

#include "core/unicode.hpp"
#include "prompt/expert_roles.hpp"
#include "prompt/reply_text_decoding.hpp"

namespace pemo::prompt {

namespace {

namespace uni = core::unicode;

constexpr std::string_view kRolePrefix = "@role:";
constexpr std::string_view kTriagePrefix = "@triage:";
// Prose this long (not starting with "@") cannot be a directive: release it before its line ends.
constexpr std::size_t kProseReleaseChars = 8;
// An incomplete line this long ends the header whatever it holds.
constexpr std::size_t kMaxHeldLineChars = 221;

}  // namespace

std::optional<RoleDirective> parse_role_directive(std::string_view line) {
  const std::string_view t = uni::trim(line);
  if (!t.starts_with(kRolePrefix)) return std::nullopt;
  const std::string_view rest = uni::trim(t.substr(kRolePrefix.size()));
  if (rest.empty()) return std::nullopt;
  if (const std::size_t bar = rest.find('|'); bar != std::string_view::npos) {
    const std::string_view title = uni::trim(rest.substr(bar + 1));
    if (!title.empty()) return RoleDirective{std::string(uni::trim(rest.substr(0, bar))), std::string(title)};
  }
  return RoleDirective{std::string(kGeneralRoleId), std::string(rest)};
}

std::optional<TriageDirective> parse_triage_directive(std::string_view line) {
  const std::string_view t = uni::trim(line);
  if (!t.starts_with(kTriagePrefix)) return std::nullopt;
  const std::string_view rest = uni::trim(t.substr(kTriagePrefix.size()));
  if (rest.empty()) return std::nullopt;
  const std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return TriageDirective{std::string(rest), std::nullopt};
  const std::string_view intent = uni::trim(rest.substr(0, bar));
  if (intent.empty()) return std::nullopt;
  return TriageDirective{std::string(intent), normalize_triage_ambiguities(rest.substr(bar + 1))};
}

std::optional<std::string> normalize_triage_ambiguities(std::string_view text) {
  const std::string_view t = uni::trim(text);
  if (t.empty() || t == "-" || t == "—" || t == "无" || t == "暂无") return std::nullopt;
  const std::string lowered = uni::to_ascii_lower(t);
  if (lowered == "n/a" || lowered == "none" || lowered == "null") return std::nullopt;
  return std::string(t);
}

StreamHeaderParser::StreamHeaderParser(bool is_auto_role, bool triage_triggered)
    : role_resolved_(!is_auto_role), triage_resolved_(!triage_triggered) {}

void StreamHeaderParser::append_body_text(std::string_view text, std::string& delta) {
  if (!body_started_) {
    const std::size_t first = text.find_first_not_of("\r\n");
    if (first == std::string_view::npos) return;
    text.remove_prefix(first);
    body_started_ = true;
  }
  delta.append(text);
}

StreamHeaderOutput StreamHeaderParser::push_stream_text(std::string_view piece) {
  StreamHeaderOutput out;
  if (piece.empty()) return out;
  std::string text = std::move(carry_);
  carry_.clear();
  text.append(piece);
  const std::size_t tail = incomplete_utf8_tail(text);
  carry_.assign(text, text.size() - tail, tail);
  text.resize(text.size() - tail);
  if (text.empty()) return out;
  if (!header_open()) {
    append_body_text(text, out.delta);
    return out;
  }
  pending_.append(text);
  read_complete_lines(out);
  return out;
}

void StreamHeaderParser::read_complete_lines(StreamHeaderOutput& out) {
  while (true) {
    if (!header_open()) {
      append_body_text(pending_, out.delta);
      pending_.clear();
      return;
    }
    const std::size_t lf = pending_.find('\n');
    if (lf == std::string::npos) {
      read_incomplete_line(out);
      return;
    }
    const std::string_view line = uni::trim(std::string_view(pending_).substr(0, lf));
    if (line.empty()) {
      pending_.erase(0, lf + 1);
    } else if (auto role = parse_role_directive(line)) {
      role_resolved_ = true;
      out.role = std::move(role);
      pending_.erase(0, lf + 1);
    } else if (auto triage = parse_triage_directive(line)) {
      close_header();
      out.triage = std::move(triage);
      pending_.erase(0, lf + 1);
    } else {
      close_header();
      append_body_text(pending_, out.delta);
      pending_.clear();
      return;
    }
  }
}

void StreamHeaderParser::read_incomplete_line(StreamHeaderOutput& out) {
  const std::size_t first = pending_.find_first_not_of(" \t\r");
  if (first == std::string::npos) return;
  const std::string_view from_first = std::string_view(pending_).substr(first);
  if (pending_[first] != '@' && uni::count_scalars(from_first) >= kProseReleaseChars) {
    close_header();
    append_body_text(pending_, out.delta);
    pending_.clear();
    return;
  }
  if (uni::count_scalars(pending_) < kMaxHeldLineChars) return;
  release_overlong_line(out);
}

void StreamHeaderParser::release_overlong_line(StreamHeaderOutput& out) {
  close_header();
  const std::string text = std::move(pending_);
  pending_.clear();
  const std::size_t k = text.find("# ");
  const std::string_view head = k == std::string::npos ? std::string_view(text) : std::string_view(text).substr(0, k);
  auto role = parse_role_directive(head);
  auto triage = role ? std::nullopt : parse_triage_directive(head);
  if (k != std::string::npos) {
    if (role) out.role = std::move(role);
    if (triage) out.triage = std::move(triage);
    append_body_text(std::string_view(text).substr(k), out.delta);
  } else if (!role && !triage) {
    append_body_text(text, out.delta);
  }
}

StreamHeaderOutput StreamHeaderParser::finish_stream_text() {
  StreamHeaderOutput out;
  std::string text = std::move(pending_);
  pending_.clear();
  // A sequence cut off by the end of the reply is kept as U+FFFD rather than dropped.
  text = uni::to_valid_utf8(text + carry_);
  carry_.clear();
  const bool was_open = header_open();
  close_header();
  if (text.empty()) return out;
  if (was_open) {
    if (auto role = parse_role_directive(text)) {
      out.role = std::move(role);
      return out;
    }
    if (auto triage = parse_triage_directive(text)) {
      out.triage = std::move(triage);
      return out;
    }
  }
  append_body_text(text, out.delta);
  return out;
}

StreamHeaderOutput parse_whole_reply_text(std::string_view content, bool is_auto_role, bool triage_triggered) {
  StreamHeaderParser parser(is_auto_role, triage_triggered);
  StreamHeaderOutput merged = parser.push_stream_text(content);
  StreamHeaderOutput last = parser.finish_stream_text();
  if (!merged.role) merged.role = std::move(last.role);
  if (!merged.triage) merged.triage = std::move(last.triage);
  merged.delta += last.delta;
  return merged;
}

}  // namespace pemo::prompt

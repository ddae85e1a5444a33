// The output directive stage: holds back the head of a model reply until it knows whether the
// "@role:" and "@triage:" lines are there, turns them into records and passes everything else on
// unchanged as body text. It never fails; a line that is no well-formed directive is body text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pemo::prompt {

struct RoleDirective {
  std::string id;     // may be empty
  std::string title;  // never empty
  friend bool operator==(const RoleDirective&, const RoleDirective&) = default;
};

struct TriageDirective {
  std::string intent;  // never empty
  std::optional<std::string> ambiguities;
  friend bool operator==(const TriageDirective&, const TriageDirective&) = default;
};

struct StreamHeaderOutput {
  std::string delta;
  std::optional<RoleDirective> role;
  std::optional<TriageDirective> triage;
  [[nodiscard]] bool empty() const { return delta.empty() && !role && !triage; }
};

[[nodiscard]] std::optional<RoleDirective> parse_role_directive(std::string_view line);
[[nodiscard]] std::optional<TriageDirective> parse_triage_directive(std::string_view line);
[[nodiscard]] std::optional<std::string> normalize_triage_ambiguities(std::string_view text);

// One per reply. Pieces may split a UTF-8 sequence anywhere: an incomplete trailing sequence is
// carried into the next piece, so every delta holds whole characters.
class StreamHeaderParser {
 public:
  StreamHeaderParser(bool is_auto_role, bool triage_triggered);

  [[nodiscard]] StreamHeaderOutput push_stream_text(std::string_view piece);
  // Once, after the last piece.
  [[nodiscard]] StreamHeaderOutput finish_stream_text();

 private:
  [[nodiscard]] bool header_open() const { return !role_resolved_ || !triage_resolved_; }
  void close_header() { role_resolved_ = triage_resolved_ = true; }
  void append_body_text(std::string_view text, std::string& delta);
  void read_complete_lines(StreamHeaderOutput& out);
  void read_incomplete_line(StreamHeaderOutput& out);
  void release_overlong_line(StreamHeaderOutput& out);

  std::string pending_;
  std::string carry_;
  bool role_resolved_;
  bool triage_resolved_;
  bool body_started_ = false;
};

// A reply that arrives whole: one push and the finish of a fresh parser, merged.
[[nodiscard]] StreamHeaderOutput parse_whole_reply_text(std::string_view content, bool is_auto_role,
                                                        bool triage_triggered);

}  // namespace pemo::prompt

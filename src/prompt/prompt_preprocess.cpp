#include "prompt/prompt_preprocess.hpp"

#include <array>
#include <string_view>

#include "core/unicode.hpp"
#include "prompt/hard_tokens.hpp"
#include "prompt/text_scan.hpp"

namespace pemo::prompt {

namespace {

#include "prompt/data/preprocess_markers.inc"

namespace uni = core::unicode;

constexpr std::size_t kOversizedChars = 4000;
constexpr std::size_t kHeadChars = 260;
constexpr std::size_t kMinFreeTextChars = 8;
constexpr std::size_t kShortClearChars = 45;
constexpr std::size_t kMinTriageChars = 12;
constexpr std::size_t kClauseIdeographs = 70;
constexpr std::size_t kClauseWords = 48;
constexpr std::size_t kGluedIdeographs = 10;
constexpr std::size_t kGluedPieces = 16;
constexpr float kCodeLineShare = 0.6F;
constexpr float kTriageThreshold = 0.48F;
constexpr float kOralCorrectionWeight = 0.6F;
constexpr float kUnpunctuatedWeight = 0.55F;
constexpr float kGluedStackWeight = 0.5F;

bool starts_with_fence(std::string_view line) {
  const std::string_view t = uni::trim_start(line);
  return t.starts_with("```") || t.starts_with("~~~");
}

bool is_dropped_control(char32_t c) {
  if (c == '\t' || c == '\n') return false;
  return c < 0x20 || c == 0x7F || c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF;
}

// Line endings unified, invisible controls removed.
std::string clean_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = uni::decode_next(text, pos);
    if (c == '\r') {
      out.push_back('\n');
      if (pos < text.size() && text[pos] == '\n') ++pos;
    } else if (!is_dropped_control(c)) {
      uni::append_utf8(out, c);
    }
  }
  return out;
}

bool is_language_tag(std::string_view tag) {
  for (const char c : tag) {
    const auto u = static_cast<unsigned char>(c);
    if (!scan::is_ascii_alnum(u) && c != '-' && c != '_') return false;
  }
  return true;
}

// A fence opener glued to the end of a prose line: the position of its backticks, or npos.
std::size_t glued_fence_at(std::string_view line) {
  const std::size_t p = line.find("```");
  if (p == std::string_view::npos || p == 0) return std::string_view::npos;
  const std::string_view before = line.substr(0, p);
  if (before.find('`') != std::string_view::npos || uni::is_blank(before)) return std::string_view::npos;
  std::string_view rest = line.substr(p);
  rest.remove_prefix(std::min(rest.find_first_not_of('`'), rest.size()));
  return is_language_tag(uni::trim(rest)) ? p : std::string_view::npos;
}

class LinePass {
 public:
  void take(std::string_view line) {
    if (starts_with_fence(line)) {
      emit(line);
      fenced_ = !fenced_;
      blank_run_ = 0;
    } else if (fenced_) {
      emit(line);
    } else if (const std::size_t p = glued_fence_at(line); p != std::string_view::npos) {
      emit(uni::trim_end(line.substr(0, p)));
      emit(uni::trim(line.substr(p)));
      fenced_ = true;
      blank_run_ = 0;
    } else if (!uni::is_blank(line)) {
      emit(line);
      blank_run_ = 0;
    } else if (++blank_run_ <= 2) {
      emit({});
    }
  }
  [[nodiscard]] std::string result() const { return std::string(uni::trim(out_)); }

 private:
  void emit(std::string_view line) {
    if (!first_) out_.push_back('\n');
    out_.append(line);
    first_ = false;
  }
  std::string out_;
  bool fenced_ = false;
  bool first_ = true;
  std::size_t blank_run_ = 0;
};

bool is_single_fenced_block(std::string_view sanitized) {
  const std::string_view t = uni::trim(sanitized);
  if (t.size() < 6 || !t.starts_with("```") || !t.ends_with("```")) return false;
  return t.substr(3, t.size() - 6).find("```") == std::string_view::npos;
}

bool mostly_code_lines(std::string_view sanitized, std::string_view fence_stripped) {
  std::size_t lines = 0;
  std::size_t code_like = 0;
  scan::for_each_line(sanitized, [&](std::string_view line) {
    const std::string_view t = uni::trim(line);
    if (t.empty()) return;
    ++lines;
    code_like += is_code_like_line(t) ? 1U : 0U;
  });
  if (lines < 3 || is_glued_stack_and_prose(sanitized, fence_stripped)) return false;
  return static_cast<float>(code_like) / static_cast<float>(lines) > kCodeLineShare;
}

std::optional<TriageExemption> classify(std::string_view s, std::string_view f) {
  const std::size_t n = uni::count_scalars(s);
  if (n > kOversizedChars) return TriageExemption::oversized;
  const std::string lowered = uni::to_lower(f);
  const std::string_view head = uni::take_scalars(lowered, kHeadChars);
  if (scan::contains_any(head, kProofreadMarkers)) return TriageExemption::proofread_or_translate;
  if (scan::contains_any(head, kStyleMarkers)) return TriageExemption::style_mimicry;
  if (is_single_fenced_block(s)) return TriageExemption::code_or_regex_heavy;
  if (uni::count_scalars(uni::trim(f)) < kMinFreeTextChars) return TriageExemption::code_or_regex_heavy;
  if (mostly_code_lines(s, f)) return TriageExemption::code_or_regex_heavy;
  if (n < kShortClearChars && !has_oral_self_correction(f)) return TriageExemption::short_clear;
  return std::nullopt;
}

// Counts of one clause of dictated text.
struct ClauseCounter {
  std::size_t ideographs = 0;
  std::size_t words = 0;
  bool in_word = false;
  bool word_is_plain = true;

  void end_word() {
    if (in_word && word_is_plain) ++words;
    in_word = false;
    word_is_plain = true;
  }
  void add(char32_t c) {
    if (uni::is_white_space(c)) {
      end_word();
      return;
    }
    ideographs += scan::is_ideograph(c) ? 1U : 0U;
    in_word = true;
    word_is_plain = word_is_plain && (scan::is_ascii_letter(c) || c == '\'');
  }
  // Ends the clause; true when it is long enough to count as unpunctuated dictation.
  bool close() {
    end_word();
    const bool long_clause = ideographs >= kClauseIdeographs || words >= kClauseWords;
    *this = {};
    return long_clause;
  }
};

bool decide(TriageMode mode, std::optional<TriageExemption> exempt, float score, std::size_t chars) {
  if (mode == TriageMode::never) return false;
  if (exempt && *exempt != TriageExemption::short_clear) return false;
  if (mode == TriageMode::always) return chars >= kMinTriageChars;
  return !exempt && score >= kTriageThreshold;
}

}  // namespace

std::string_view triage_exemption_name(TriageExemption e) {
  switch (e) {
    case TriageExemption::short_clear:
      return "short_clear";
    case TriageExemption::proofread_or_translate:
      return "proofread_or_translate";
    case TriageExemption::code_or_regex_heavy:
      return "code_or_regex_heavy";
    case TriageExemption::style_mimicry:
      return "style_mimicry";
    case TriageExemption::oversized:
      return "oversized";
  }
  return "";
}

TriageMode parse_triage_mode(std::string_view text) {
  const std::string t = uni::to_ascii_lower(uni::trim(text));
  if (t == "on" || t == "true" || t == "always") return TriageMode::always;
  if (t == "off" || t == "false" || t == "never") return TriageMode::never;
  return TriageMode::automatic;
}

std::string sanitize_raw_input(std::string_view text) {
  if (text.empty()) return {};
  const std::string cleaned = clean_characters(text);
  LinePass pass;
  scan::for_each_line(cleaned, [&pass](std::string_view line) { pass.take(line); });
  return pass.result();
}

std::string strip_fenced_blocks(std::string_view text) {
  std::string out;
  bool fenced = false;
  bool first = true;
  scan::for_each_line(text, [&](std::string_view line) {
    if (starts_with_fence(line)) {
      fenced = !fenced;
      return;
    }
    if (fenced) return;
    if (!first) out.push_back('\n');
    out.append(line);
    first = false;
  });
  return out;
}

std::optional<TriageExemption> classify_triage_exemption(std::string_view sanitized) {
  return classify(sanitized, strip_fenced_blocks(sanitized));
}

bool has_oral_self_correction(std::string_view text) {
  return scan::contains_any(text, kSelfCorrectionZh) || scan::contains_any(uni::to_lower(text), kSelfCorrectionEn);
}

bool has_unpunctuated_long_clause(std::string_view fence_stripped) {
  const std::string_view f = fence_stripped;
  ClauseCounter clause;
  for (std::size_t pos = 0; pos < f.size();) {
    const std::string_view rest = f.substr(pos);
    if (rest.starts_with("http://") || rest.starts_with("https://")) {
      // A URL counts as one space: none of its parts are words or delimiters.
      while (pos < f.size()) {
        std::size_t next = pos;
        if (uni::is_white_space(uni::decode_next(f, next))) break;
        pos = next;
      }
      clause.add(U' ');
      continue;
    }
    const char32_t c = uni::decode_next(f, pos);
    if (kClauseDelimiters.find(c) != std::u32string_view::npos) {
      if (clause.close()) return true;
    } else {
      clause.add(c);
    }
  }
  return clause.close();
}

bool is_glued_stack_and_prose(std::string_view sanitized, std::string_view fence_stripped) {
  if (sanitized.find("```") != std::string_view::npos) return false;
  if (!scan::contains_any(uni::to_lower(sanitized), kStackTraceMarkers)) return false;
  return scan::count_ideographs(fence_stripped) >= kGluedIdeographs ||
         scan::count_pieces(fence_stripped) >= kGluedPieces;
}

bool is_code_like_line(std::string_view line) {
  const std::string_view t = uni::trim(line);
  if (t.empty()) return false;
  if (scan::starts_with_any(uni::to_ascii_lower(t), kCodeLineStarts)) return true;
  std::size_t symbols = 0;
  for (const char c : t)
    symbols += kCodeSymbols.find(static_cast<unsigned char>(c)) != std::u32string_view::npos ? 1U : 0U;
  return symbols >= 3 && scan::count_ideographs(t) < 4;
}

PreprocessedInput preprocess_prompt_input(std::string_view raw, TriageMode mode) {
  PreprocessedInput out;
  out.losslessText = sanitize_raw_input(raw);
  const std::string_view s = out.losslessText;
  out.mustKeepTokens = extract_hard_tokens(s);
  const std::string f = strip_fenced_blocks(s);
  out.exemptReason = classify(s, f);
  float score = 0.0F;
  if (has_oral_self_correction(f)) score += kOralCorrectionWeight;
  if (has_unpunctuated_long_clause(f)) score += kUnpunctuatedWeight;
  if (is_glued_stack_and_prose(s, f)) score += kGluedStackWeight;
  out.chaosScore = std::min(score, 1.0F);
  out.enableInlineTriage = decide(mode, out.exemptReason, out.chaosScore, uni::count_scalars(s));
  return out;
}

}  // namespace pemo::prompt

// Rule-based cleaning of the user's raw request before it goes to the model: a lossless text,
// its must-keep tokens, a chaos score for messy dictated drafts and the triage decision.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemo::prompt {

// The request's wish about inline triage.
enum class TriageMode : std::uint8_t { automatic, always, never };

// Texts that are never triaged, in the order the classifier tries them.
enum class TriageExemption : std::uint8_t {
  short_clear,
  proofread_or_translate,
  code_or_regex_heavy,
  style_mimicry,
  oversized,
};

[[nodiscard]] std::string_view triage_exemption_name(TriageExemption e);

struct PreprocessedInput {
  std::string losslessText;
  std::vector<std::string> mustKeepTokens;
  float chaosScore = 0.0F;
  bool enableInlineTriage = false;
  std::optional<TriageExemption> exemptReason;
};

[[nodiscard]] TriageMode parse_triage_mode(std::string_view text);
[[nodiscard]] PreprocessedInput preprocess_prompt_input(std::string_view raw, TriageMode mode);

[[nodiscard]] std::string sanitize_raw_input(std::string_view text);
[[nodiscard]] std::string strip_fenced_blocks(std::string_view text);
[[nodiscard]] std::optional<TriageExemption> classify_triage_exemption(std::string_view sanitized);
[[nodiscard]] bool has_oral_self_correction(std::string_view text);
[[nodiscard]] bool has_unpunctuated_long_clause(std::string_view fence_stripped);
[[nodiscard]] bool is_glued_stack_and_prose(std::string_view sanitized, std::string_view fence_stripped);
[[nodiscard]] bool is_code_like_line(std::string_view line);

}  // namespace pemo::prompt

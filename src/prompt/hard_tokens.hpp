// Must-keep tokens: the pieces of a request (paths, flags, identifiers, versions, codes, ratios,
// numbers with units) that a rewritten prompt must carry over letter for letter, their audit
// against the model's output, and their repair by appending them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pemo::prompt {

inline constexpr std::size_t kMaxHardTokens = 16;

// At most 16 tokens of the sanitised request: backticked spans, then generator flags, then the
// other tokens in text order; no two equal ignoring case.
[[nodiscard]] std::vector<std::string> extract_hard_tokens(std::string_view text);

// The tokens the output lacks, in token order; none when there are no tokens or the output is blank.
[[nodiscard]] std::vector<std::string> find_missing_hard_tokens(const std::vector<std::string>& tokens,
                                                                std::string_view output);

// The output with the tokens put back: a bulleted section under a heading for a Markdown output,
// bare tokens at the end (flags last) for a one-paragraph prompt. The caller passes a non-blank output.
[[nodiscard]] std::string append_preserved_constraints(std::string_view output, const std::vector<std::string>& tokens,
                                                       bool english);

}  // namespace pemo::prompt

// The texts that make the model write a prompt instead of an answer: the system prompt chosen by
// role mode and depth (plus the triage appendix), the user message with its must-keep block and
// candidate lines, and the deep-mode execution protocol appended to the finished output.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "prompt/optimize_request.hpp"

namespace pemo::prompt {

enum class SystemPromptId : std::uint8_t {
  auto_direct,
  auto_deep,
  role_direct,
  role_deep,
  image_direct,
  image_deep,
  video_direct,
  video_deep,
};

struct PromptText {
  std::string_view name;
  std::string_view text;
};

// Every long text by its constant name: the eight system prompts, then the triage appendix and
// the two protocol appendices.
[[nodiscard]] std::vector<PromptText> prompt_texts();
[[nodiscard]] std::string_view system_prompt_text(SystemPromptId id);
[[nodiscard]] std::string_view triage_appendix();
[[nodiscard]] std::string_view protocol_appendix(bool english);

// "image_generator" or "video_generator" after trimming, exactly.
[[nodiscard]] bool is_generator_role(std::string_view role_id);
[[nodiscard]] SystemPromptId choose_system_prompt(bool is_auto_role, std::string_view role_id, bool deep);
// The chosen system prompt, with the triage appendix when triage is on.
[[nodiscard]] std::string build_system_prompt(bool is_auto_role, std::string_view role_id, bool deep, bool triage);

[[nodiscard]] std::vector<std::string> quote_must_keep_tokens(std::span<const std::string> tokens);
// Empty when there are no tokens.
[[nodiscard]] std::string must_keep_block(std::span<const std::string> tokens);
[[nodiscard]] std::string render_candidate_role_lines(std::span<const CandidateRoleItem> roles);
[[nodiscard]] std::string_view instruction_line(bool is_auto_role, std::string_view role_id, bool triage);

struct UserMessageInput {
  bool isAutoRole = false;
  std::string_view roleId;
  bool triage = false;
  std::span<const CandidateRoleItem> candidateRoles;  // auto-role only
  std::string_view roleTitle;                         // fixed role only
  std::string_view roleSystemSpec;                    // fixed role only
  std::span<const std::string> mustKeepTokens;
  std::string_view userInput;
};
[[nodiscard]] std::string build_user_message(const UserMessageInput& in);

// More than 11 ASCII letters and no CJK ideograph in the input and output together.
[[nodiscard]] bool prefers_english_protocol(std::string_view user_input, std::string_view output);
[[nodiscard]] std::optional<std::string_view> execution_protocol_appendix(std::string_view thinking_mode,
                                                                          std::string_view user_input,
                                                                          std::string_view output);
// Nothing for a generator role; otherwise `execution_protocol_appendix`.
[[nodiscard]] std::optional<std::string_view> protocol_appendix_for_role(std::string_view thinking_mode,
                                                                         std::string_view role_id,
                                                                         std::string_view user_input,
                                                                         std::string_view output);

}  // namespace pemo::prompt

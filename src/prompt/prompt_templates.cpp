#include "prompt/prompt_templates.hpp"

#include <array>

#include "core/unicode.hpp"
#include "prompt/text_scan.hpp"

namespace pemo::prompt {

namespace {

#include "prompt/data/message_templates.inc"
#include "prompt/data/system_prompts.inc"

namespace uni = core::unicode;

constexpr std::array<std::string_view, 8> kSystemPrompts{
    SYSTEM_PROMPT_AUTO_DIRECT,  SYSTEM_PROMPT_AUTO_DEEP,  SYSTEM_PROMPT_ROLE_DIRECT,  SYSTEM_PROMPT_ROLE_DEEP,
    SYSTEM_PROMPT_IMAGE_DIRECT, SYSTEM_PROMPT_IMAGE_DEEP, SYSTEM_PROMPT_VIDEO_DIRECT, SYSTEM_PROMPT_VIDEO_DEEP,
};

constexpr std::string_view kProtocolHeadingZh = "# 推进与决策协议";
constexpr std::string_view kProtocolHeadingEn = "# Execution & Alignment Protocol";
// More letters than this, with no ideograph, make the protocol English.
constexpr std::size_t kEnglishLetterFloor = 11;

void count_letters(std::string_view text, std::size_t& letters, std::size_t& ideographs) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = uni::decode_next(text, pos);
    letters += scan::is_ascii_letter(c) ? 1U : 0U;
    ideographs += scan::is_ideograph(c) ? 1U : 0U;
  }
}

}  // namespace

std::vector<PromptText> prompt_texts() {
  return {
      {"SYSTEM_PROMPT_AUTO_DIRECT", SYSTEM_PROMPT_AUTO_DIRECT},
      {"SYSTEM_PROMPT_AUTO_DEEP", SYSTEM_PROMPT_AUTO_DEEP},
      {"SYSTEM_PROMPT_ROLE_DIRECT", SYSTEM_PROMPT_ROLE_DIRECT},
      {"SYSTEM_PROMPT_ROLE_DEEP", SYSTEM_PROMPT_ROLE_DEEP},
      {"SYSTEM_PROMPT_IMAGE_DIRECT", SYSTEM_PROMPT_IMAGE_DIRECT},
      {"SYSTEM_PROMPT_IMAGE_DEEP", SYSTEM_PROMPT_IMAGE_DEEP},
      {"SYSTEM_PROMPT_VIDEO_DIRECT", SYSTEM_PROMPT_VIDEO_DIRECT},
      {"SYSTEM_PROMPT_VIDEO_DEEP", SYSTEM_PROMPT_VIDEO_DEEP},
      {"TRIAGE_APPENDIX", TRIAGE_APPENDIX},
      {"PROTOCOL_APPENDIX_EN", PROTOCOL_APPENDIX_EN},
      {"PROTOCOL_APPENDIX_ZH", PROTOCOL_APPENDIX_ZH},
  };
}

std::string_view system_prompt_text(SystemPromptId id) { return kSystemPrompts.at(static_cast<std::size_t>(id)); }
std::string_view triage_appendix() { return TRIAGE_APPENDIX; }
std::string_view protocol_appendix(bool english) { return english ? PROTOCOL_APPENDIX_EN : PROTOCOL_APPENDIX_ZH; }

bool is_generator_role(std::string_view role_id) {
  const std::string_view id = uni::trim(role_id);
  return id == "image_generator" || id == "video_generator";
}

SystemPromptId choose_system_prompt(bool is_auto_role, std::string_view role_id, bool deep) {
  const std::string_view id = uni::trim(role_id);
  if (is_auto_role) return deep ? SystemPromptId::auto_deep : SystemPromptId::auto_direct;
  if (id == "image_generator") return deep ? SystemPromptId::image_deep : SystemPromptId::image_direct;
  if (id == "video_generator") return deep ? SystemPromptId::video_deep : SystemPromptId::video_direct;
  return deep ? SystemPromptId::role_deep : SystemPromptId::role_direct;
}

std::string build_system_prompt(bool is_auto_role, std::string_view role_id, bool deep, bool triage) {
  std::string out(system_prompt_text(choose_system_prompt(is_auto_role, role_id, deep)));
  if (triage) out.append(TRIAGE_APPENDIX);
  return out;
}

std::vector<std::string> quote_must_keep_tokens(std::span<const std::string> tokens) {
  std::vector<std::string> out;
  out.reserve(tokens.size());
  for (const auto& token : tokens) out.push_back("`" + token + "`");
  return out;
}

std::string must_keep_block(std::span<const std::string> tokens) {
  if (tokens.empty()) return {};
  std::string out(kMustKeepHeading);
  const std::vector<std::string> quoted = quote_must_keep_tokens(tokens);
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (i > 0) out.append(kMustKeepSeparator);
    out.append(quoted[i]);
  }
  return out;
}

std::string render_candidate_role_lines(std::span<const CandidateRoleItem> roles) {
  std::string out;
  for (std::size_t i = 0; i < roles.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += "- " + roles[i].id + " | " + roles[i].title;
    const std::string_view spec = uni::trim(roles[i].spec);
    if (!spec.empty()) out += "：" + std::string(spec);
  }
  return out;
}

std::string_view instruction_line(bool is_auto_role, std::string_view role_id, bool triage) {
  if (is_auto_role) return triage ? kInstructionAutoTriage : kInstructionAuto;
  if (is_generator_role(role_id)) return triage ? kInstructionGeneratorTriage : kInstructionGenerator;
  return triage ? kInstructionRoleTriage : kInstructionRole;
}

std::string build_user_message(const UserMessageInput& in) {
  const std::string block = must_keep_block(in.mustKeepTokens);
  const std::string_view instruction = instruction_line(in.isAutoRole, in.roleId, in.triage);
  std::string out;
  if (in.isAutoRole) {
    out.append(kCandidateListLabel);
    out.append(render_candidate_role_lines(in.candidateRoles));
    out.append(block);
    out.append(kAutoInputLabelOpen);
  } else {
    out.append(kFixedRoleLabel);
    out.append(uni::trim(in.roleTitle));
    out.append(kFixedSpecLabel);
    out.append(uni::trim(in.roleSystemSpec));
    out.append(block);
    out.append(kFixedInputLabelOpen);
  }
  out.append(instruction);
  out.append(kInputLabelClose);
  out.append(in.userInput);
  return out;
}

bool prefers_english_protocol(std::string_view user_input, std::string_view output) {
  std::size_t letters = 0;
  std::size_t ideographs = 0;
  count_letters(user_input, letters, ideographs);
  count_letters(output, letters, ideographs);
  return letters > kEnglishLetterFloor && ideographs == 0;
}

std::optional<std::string_view> execution_protocol_appendix(std::string_view thinking_mode, std::string_view user_input,
                                                            std::string_view output) {
  if (uni::trim(thinking_mode) != "deep") return std::nullopt;
  const std::string_view t = uni::trim(output);
  if (t.empty()) return std::nullopt;
  if (t.find(kProtocolHeadingZh) != std::string_view::npos || t.find(kProtocolHeadingEn) != std::string_view::npos) {
    return std::nullopt;
  }
  return protocol_appendix(prefers_english_protocol(user_input, t));
}

std::optional<std::string_view> protocol_appendix_for_role(std::string_view thinking_mode, std::string_view role_id,
                                                           std::string_view user_input, std::string_view output) {
  if (is_generator_role(role_id)) return std::nullopt;
  return execution_protocol_appendix(thinking_mode, user_input, output);
}

}  // namespace pemo::prompt

#include "magic/preserved_constraints.hpp"

#include "core/unicode.hpp"
#include "prompt/hard_tokens.hpp"

namespace pemo::magic {

bool is_generator_role(std::string_view role_id) {
  const std::string_view id = core::unicode::trim(role_id);
  return id == "image_generator" || id == "video_generator";
}

bool is_generator_parameter_token(std::string_view token) {
  const bool aperture = token.size() >= 2 && (token[0] == 'f' || token[0] == 'F') && token[1] == '/';
  return token.starts_with("--") || token.find("mm") != std::string_view::npos || aperture ||
         token.find(':') != std::string_view::npos;
}

std::string final_cast_text(std::string_view trimmed_output, std::string_view role_id,
                            const std::vector<std::string>& missing, bool english) {
  if (!is_generator_role(role_id)) return std::string(trimmed_output);
  std::vector<std::string> kept;
  for (const auto& token : missing) {
    if (is_generator_parameter_token(token)) kept.push_back(token);
  }
  if (kept.empty()) return std::string(trimmed_output);
  return prompt::append_preserved_constraints(trimmed_output, kept, english);
}

}  // namespace pemo::magic

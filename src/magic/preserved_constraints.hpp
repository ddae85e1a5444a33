// The parameters an image or video generator needs that the model dropped from its answer
// (an aspect-ratio flag, a focal length, an aperture): put back at the end of a cast's result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pemo::magic {

[[nodiscard]] bool is_generator_role(std::string_view role_id);
[[nodiscard]] bool is_generator_parameter_token(std::string_view token);

// The trimmed output, with the generator parameters among `missing` appended for a generator role.
[[nodiscard]] std::string final_cast_text(std::string_view trimmed_output, std::string_view role_id,
                                          const std::vector<std::string>& missing, bool english);

}  // namespace pemo::magic

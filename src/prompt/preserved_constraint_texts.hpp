// The bilingual texts of the preserved-constraints section that the repair appends to a prompt,
// both languages side by side.
#pragma once

#include <string_view>

namespace pemo::prompt {

struct PreservedConstraintTexts {
  std::string_view heading;
  std::string_view sentence;
  std::string_view closing;
  std::string_view separator;
};

inline constexpr PreservedConstraintTexts kPreservedConstraintsEn{
    "# Preserved Hard Constraints",
    "Strictly preserve and honor these exact identifiers, flags, paths, and metrics from the raw request "
    "without renaming or altering them: ",
    ".",
    ", ",
};
inline constexpr PreservedConstraintTexts kPreservedConstraintsZh{
    "# 补充硬性约束（源自原始输入）",
    "执行时请严格保留并对齐以下源自原始输入的专有标识符、路径参数与量化指标，禁止擅自改名或省略：",
    "。",
    "、",
};

[[nodiscard]] constexpr const PreservedConstraintTexts& preserved_constraint_texts(bool english) {
  return english ? kPreservedConstraintsEn : kPreservedConstraintsZh;
}

}  // namespace pemo::prompt

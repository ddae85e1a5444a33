#include "prompt/expert_roles.hpp"

#include <gtest/gtest.h>

#include "core/unicode.hpp"

namespace pemo::prompt {
namespace {

TEST(ExpertRoles, inference_cases) {
  struct Case {
    std::string text;
    std::string_view id;
  };
  const Case cases[] = {
      {"", "general_structurer"},
      {"帮我写一段代码做竞品调研", "software_architect"},
      {"用 Midjourney 做一张活动海报", "image_generator"},
      {"Please add a LOGO to the header", "visual_director"},
      {"a cat on a roof --ar 16:9", "image_generator"},
      {"a cat on a roof --ar", "general_structurer"},
      {"用 Sora 生成一段视频，85mm 镜头缓慢推进", "video_generator"},
      {"写一份关于园区整改的请示", "official_document"},
      {"how do I debug this", "software_architect"},
      {"rapid prototyping", "software_architect"},
      {"小紅書文案", "copywriting_strategist"},
      {"做一份新能源车市场趋势分析", "research_analyst"},
      {"整理 PRD 里的用户路径", "product_manager"},
      {"写一首关于秋天的小诗", "general_structurer"},
  };
  for (const auto& c : cases) EXPECT_EQ(infer_builtin_role(c.text, false).id, c.id) << c.text;
}

TEST(ExpertRoles, inferred_label_follows_the_language_flag) {
  EXPECT_EQ(infer_builtin_role("", false).label, "通用结构化");
  EXPECT_EQ(infer_builtin_role("", true).label, "Prompt Architect");
  EXPECT_EQ(infer_builtin_role("SQL", true).label, "Software Architect");
}

TEST(ExpertRoles, lookup_is_exact) {
  ASSERT_TRUE(find_builtin_role("video_generator").has_value());
  EXPECT_EQ(find_builtin_role("video_generator")->labelZh, "AI 生视频");
  EXPECT_FALSE(find_builtin_role("Video_Generator").has_value());
  EXPECT_FALSE(find_builtin_role(" video_generator").has_value());
  EXPECT_FALSE(find_builtin_role("").has_value());
}

TEST(ExpertRoles, table_holds_nine_roles_with_specifications_of_the_intended_length) {
  struct Want {
    std::string_view id;
    std::size_t chars;
    std::string_view opening;
  };
  const Want wants[] = {
      {"software_architect", 102, "赋予目标 AI 15 年以上大型分布式系统与生产级工程经验。在重构提示词时，"},
      {"product_manager", 103, "赋予目标 AI 顶尖互联网产品规划与用户体验洞察力。在重构提示词时，"},
      {"research_analyst", 85, "赋予目标 AI 严谨的第一性原理拆解与多维交叉验证思维。在重构提示词时，"},
      {"official_document", 174,
       "赋予目标 AI 资深政务与企事业公文主笔标准（严格对齐 GB/T 9704 与政企行文体式）。在重构提示词时，"},
      {"copywriting_strategist", 84, "赋予目标 AI 极强的受众共情力、叙事节奏感与传播转化洞察。在重构提示词时，"},
      {"image_generator", 277, "直投生图模式"},
      {"video_generator", 249, "直投生视频模式"},
      {"visual_director", 78, "赋予目标 AI 品牌视觉规范、版式网格、字体排印与色彩系统掌控力。在重构提示词时，"},
      {"general_structurer", 80, "赋予目标 AI "},
  };
  const auto roles = builtin_expert_roles();
  ASSERT_EQ(roles.size(), std::size(wants));
  for (std::size_t i = 0; i < roles.size(); ++i) {
    EXPECT_EQ(roles[i].id, wants[i].id);
    EXPECT_TRUE(roles[i].roleSystemSpec.starts_with(wants[i].opening)) << roles[i].id;
    const double chars = static_cast<double>(core::unicode::count_scalars(roles[i].roleSystemSpec));
    EXPECT_NEAR(chars, static_cast<double>(wants[i].chars), static_cast<double>(wants[i].chars) * 0.15) << roles[i].id;
  }
}

}  // namespace
}  // namespace pemo::prompt

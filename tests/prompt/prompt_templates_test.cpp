#include "prompt/prompt_templates.hpp"

#include <gtest/gtest.h>

#include "core/unicode.hpp"
#include "prompt/stream_header_parser.hpp"

namespace pemo::prompt {
namespace {

TEST(PromptTemplates, system_prompt_selection) {
  struct Case {
    bool is_auto;
    std::string_view role_id;
    bool deep;
    SystemPromptId want;
  };
  const Case cases[] = {
      {true, "image_generator", false, SystemPromptId::auto_direct},
      {true, "", true, SystemPromptId::auto_deep},
      {false, " image_generator ", true, SystemPromptId::image_deep},
      {false, "image_generator", false, SystemPromptId::image_direct},
      {false, "\tvideo_generator", false, SystemPromptId::video_direct},
      {false, "video_generator", true, SystemPromptId::video_deep},
      {false, "Image_Generator", true, SystemPromptId::role_deep},
      {false, "software_architect", false, SystemPromptId::role_direct},
      {false, "", false, SystemPromptId::role_direct},
      {false, "my_custom_role", true, SystemPromptId::role_deep},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_system_prompt(c.is_auto, c.role_id, c.deep), c.want) << c.role_id;
}

TEST(PromptTemplates, triage_appendix_follows_the_system_prompt_directly) {
  const std::string with = build_system_prompt(true, "", false, true);
  EXPECT_EQ(with, std::string(system_prompt_text(SystemPromptId::auto_direct)) + std::string(triage_appendix()));
  EXPECT_EQ(build_system_prompt(false, " image_generator ", true, false),
            system_prompt_text(SystemPromptId::image_deep));
}

TEST(PromptTemplates, instruction_lines) {
  EXPECT_EQ(instruction_line(true, "", true),
            "请先在第 1 行输出 @role:ID|角色名，第 2 行输出 @triage:真实核心诉求|待澄清歧义或无，第 3 "
            "行起严格依据所选角色类型输出提示词正文");
  EXPECT_EQ(instruction_line(true, "image_generator", false),
            "请先在首行输出 @role:ID|角色名，再从第二行起严格依据所选角色类型输出提示词正文");
  EXPECT_EQ(instruction_line(false, " image_generator ", true),
            "请先在第 1 行输出 @triage:真实核心诉求|待澄清歧义或无，第 2 "
            "行起直接输出可一键投喂生图/生视频引擎的纯净提示词（严禁 # 角色设定 等标题）");
  EXPECT_EQ(instruction_line(false, "video_generator", false),
            "请直接将其编译为可一键粘贴至生图/生视频引擎的纯净提示词正文（严禁输出 # 角色设定 等对话式标题）");
  EXPECT_EQ(instruction_line(false, "Image_Generator", false),
            "请将其重构为直接发送给 AI 执行的专业提示词，切勿直接回答或执行该任务");
  EXPECT_EQ(instruction_line(false, "writer", true),
            "请先在第 1 行输出 @triage:真实核心诉求|待澄清歧义或无，第 2 行起输出发给 AI "
            "执行的专业提示词，切勿直接回答或执行该任务");
}

TEST(PromptTemplates, candidate_lines_and_must_keep_block) {
  const std::vector<CandidateRoleItem> roles{{" a ", "甲", "  规则  "}, {"b", "乙", "   "}, {"c", "丙", ""}};
  EXPECT_EQ(render_candidate_role_lines(roles), "-  a  | 甲：规则\n- b | 乙\n- c | 丙");
  EXPECT_EQ(render_candidate_role_lines({}), "");
  const std::vector<std::string> tokens{"a.py", "16:9"};
  EXPECT_EQ(quote_must_keep_tokens(tokens), (std::vector<std::string>{"`a.py`", "`16:9`"}));
  EXPECT_EQ(must_keep_block(tokens),
            "\n\n【只读硬约束词表（必须原样保留在输出提示词中，严禁拼写纠错、改名、翻译或遗漏）】：\n`a.py`、`16:9`");
  EXPECT_EQ(must_keep_block({}), "");
}

TEST(PromptTemplates, golden_auto_role_user_message) {
  const std::vector<CandidateRoleItem> roles{{"software_architect", "首席软件架构师", " 关注边界 "},
                                             {"writer", "写手", "   "}};
  const std::vector<std::string> tokens{"a.py", "16:9"};
  UserMessageInput in;
  in.isAutoRole = true;
  in.roleId = "ignored_in_auto";
  in.triage = true;
  in.candidateRoles = roles;
  in.roleTitle = "不使用";
  in.roleSystemSpec = "不使用";
  in.mustKeepTokens = tokens;
  in.userInput = "修复 a.py 的 bug";
  EXPECT_EQ(build_user_message(in),
            "【候选角色列表（ID | 专业角色名：专属优化准则）】：\n"
            "- software_architect | 首席软件架构师：关注边界\n"
            "- writer | 写手\n\n"
            "【只读硬约束词表（必须原样保留在输出提示词中，严禁拼写纠错、改名、翻译或遗漏）】：\n"
            "`a.py`、`16:9`\n\n"
            "【用户原始输入（切勿直接回答，请先在第 1 行输出 @role:ID|角色名，第 2 行输出 "
            "@triage:真实核心诉求|待澄清歧义或无，"
            "第 3 行起严格依据所选角色类型输出提示词正文）】：\n"
            "修复 a.py 的 bug");
}

TEST(PromptTemplates, golden_fixed_role_user_message) {
  UserMessageInput in;
  in.roleId = " image_generator ";
  in.roleTitle = " AI 生图 ";
  in.roleSystemSpec = "  直投生图模式  ";
  in.userInput = "一只猫";
  EXPECT_EQ(build_user_message(in),
            "【选定的专业角色】：AI 生图\n"
            "【角色赋能与优化准则】：直投生图模式\n\n"
            "【用户原始输入（请直接将其编译为可一键粘贴至生图/生视频引擎的纯净提示词正文（严禁输出 # 角色设定 "
            "等对话式标题））】：\n"
            "一只猫");
  in.roleTitle = "";
  in.roleSystemSpec = "";
  in.roleId = "writer";
  EXPECT_TRUE(build_user_message(in).starts_with(
      "【选定的专业角色】：\n【角色赋能与优化准则】：\n\n【用户原始输入（请将其重构为"));
}

TEST(PromptTemplates, protocol_language_by_letter_counts) {
  EXPECT_TRUE(prefers_english_protocol("Fix the login bug", "# Role\nYou are an engineer."));
  EXPECT_FALSE(prefers_english_protocol("Fix the login bug 吧", "# Role\nYou are an engineer."));
  EXPECT_FALSE(prefers_english_protocol("Fix the login bug", "# Role 中"));
  EXPECT_FALSE(prefers_english_protocol("abc", "defghijk"));  // 11 letters
  EXPECT_TRUE(prefers_english_protocol("abc", "defghijkl"));  // 12 letters
  EXPECT_FALSE(prefers_english_protocol("", ""));
  EXPECT_TRUE(prefers_english_protocol("ｆｕｌｌ width 가 letters only count ascii", ""));
}

TEST(PromptTemplates, execution_protocol_rules) {
  struct Case {
    std::string_view mode;
    std::string_view role;
    std::string_view input;
    std::string_view output;
    std::optional<bool> english;  // none: no appendix
  };
  const Case cases[] = {
      {"deep", "software_architect", "Fix the login bug", "# Role\nSenior engineer.", true},
      {" deep ", "", "修复登录", "# 角色设定", false},
      {"deep", "x", "abc", "defghijk", false},
      {"Deep", "x", "Fix the login bug", "# Role\nSenior engineer.", std::nullopt},
      {"direct", "x", "Fix the login bug", "# Role\nSenior engineer.", std::nullopt},
      {"deep", "x", "input", "body\n# 推进与决策协议\n...", std::nullopt},
      {"deep", "x", "input", "body # Execution & Alignment Protocol", std::nullopt},
      {"deep", "x", "input", " \n\t", std::nullopt},
      {"deep", " image_generator ", "a cat", "a cat on a roof", std::nullopt},
      {"deep", "video_generator", "a cat", "a cat on a roof", std::nullopt},
      {"deep", "Image_Generator", "a cat on a roof", "a cat on a roof", true},
  };
  for (const auto& c : cases) {
    const auto got = protocol_appendix_for_role(c.mode, c.role, c.input, c.output);
    if (!c.english) {
      EXPECT_FALSE(got.has_value()) << c.mode << "/" << c.role << "/" << c.output;
    } else {
      ASSERT_TRUE(got.has_value()) << c.mode << "/" << c.role;
      EXPECT_EQ(*got, protocol_appendix(*c.english));
    }
  }
}

// The long texts keep the structure the model and the directive stage rely on.
TEST(PromptTemplates, long_texts_keep_their_structure) {
  struct Lint {
    std::string_view name;
    std::size_t bytes;
    std::size_t chars;
    std::size_t lines;
    std::size_t rules;
    std::vector<std::string_view> must_contain;
  };
  const std::vector<Lint> lints{
      {"SYSTEM_PROMPT_AUTO_DIRECT",
       2084,
       1086,
       13,
       2,
       {"你是「汀禾提示词专业重构引擎（Role-Driven AI Prompt Compiler）」。\n",
        "【智能匹配】",
        "### 输出协议（严格执行）",
        "【第一行固定输出选定的角色头衔标记】",
        "@role:<角色ID>|<专业角色名称>",
        "general_structurer|",
        "# Role",
        "# Task",
        "# Requirements & Constraints",
        "# Output Format",
        "# 角色设定",
        "# 核心任务",
        "# 执行要求与约束",
        "# 输出规范",
        "software_architect",
        "product_manager",
        "research_analyst",
        "official_document",
        "copywriting_strategist",
        "visual_director",
        "image_generator",
        "video_generator",
        "你是一位…",
        "Prompt (EN):",
        "Negative Prompt:",
        "--ar",
        "--v",
        "85mm",
        "f/1.8"}},
      {"SYSTEM_PROMPT_AUTO_DEEP",
       1958,
       937,
       16,
       2,
       {"你是「汀禾提示词专业重构引擎（Role-Driven AI Prompt Compiler · 深度思辨模式）」。\n", "【智能匹配】",
        "【深度模式】", "### 输出协议（严格执行）", "@role:<角色ID>|<专业角色名称>",
        "# First-Principles & Red-Team Focus", "# 角色设定", "# 核心任务", "# 思辨与证伪靶点", "# 输出规范", "180",
        "Prompt (EN):", "Negative Prompt:"}},
      {"SYSTEM_PROMPT_ROLE_DIRECT",
       2243,
       927,
       17,
       4,
       {"你是「汀禾提示词专业重构引擎（Role-Driven AI Prompt Compiler）」。\n", "### 铁律（必须 100% 遵守）",
        "内存泄漏", "贪吃蛇", "道歉信", "# Role", "# Task", "# Requirements & Constraints", "# Output Format",
        "# 角色设定", "# 核心任务", "# 执行要求与约束", "# 输出规范", "```", "XML"}},
      {"SYSTEM_PROMPT_ROLE_DEEP",
       1980,
       845,
       15,
       3,
       {"你是「汀禾提示词专业重构引擎（Role-Driven AI Prompt Compiler · 深度思辨模式）」。\n",
        "### 铁律（必须 100% 遵守）", "# First-Principles & Red-Team Focus", "# 思辨与证伪靶点", "180",
        "**本质与伪需求审视**", "**二三阶连锁耦合面**", "**跨界参考与反方反例**", "「推进与决策协议」"}},
      {"SYSTEM_PROMPT_IMAGE_DIRECT",
       2402,
       1116,
       20,
       3,
       {"你是「汀禾 AI 生图提示词直投编译引擎（Direct-to-Diffusion Image Prompt Compiler）」。\n",
        "### 铁律（必须 100% 遵守）",
        "Midjourney",
        "Flux",
        "Stable Diffusion XL",
        "即梦",
        "可灵图像",
        "Imagen",
        "GPT Image",
        "ComfyUI",
        "# 角色设定",
        "# Role",
        "85mm, f/1.8",
        "Prompt (EN):",
        "Negative Prompt:",
        "--ar",
        "--v",
        "--niji",
        "--s",
        "--iw",
        "--cw",
        "--sw",
        "--style",
        "--seed",
        "--tile",
        "--ar 16:9",
        "--ar 3:4"}},
      {"SYSTEM_PROMPT_IMAGE_DEEP",
       1289,
       564,
       9,
       3,
       {"你是「汀禾 AI 生图提示词直投编译引擎 · 大师光学精修模式」。\n", "# 思辨与证伪靶点",
        "Negative Prompt:", "Prompt (EN):", "--niji", "--style"}},
      {"SYSTEM_PROMPT_VIDEO_DIRECT",
       2036,
       944,
       17,
       3,
       {"你是「汀禾 AI 生视频提示词直投导演引擎（Direct-to-DiT Video Prompt Compiler）」。\n", "Sora",
        "Runway Gen-3/Gen-4", "Kling 可灵", "即梦 Seedance", "Wan 万相", "Veo", "海螺 Hailuo", "Vidu", "[0s-3s]",
        "[3s-6s]", "Negative Prompt:", "Prompt (EN):", "--ar"}},
      {"SYSTEM_PROMPT_VIDEO_DEEP",
       1237,
       544,
       9,
       3,
       {"你是「汀禾 AI 生视频提示词直投导演引擎 · 分秒级运镜精修模式」。\n", "[0s-2s]", "[2s-5s]", "[5s-8s]",
        "Negative Prompt:", "Prompt (EN):"}},
      {"TRIAGE_APPENDIX",
       1214,
       508,
       10,
       4,
       {"\n\n### 【内嵌草稿消噪与零漂移铁律（当前输入含口语反悔/长句粘连，必须严格执行）】\n",
        "**单行 `@triage:` 意图消噪头**",
        "\n@triage:<剔除口语反悔废话后的真实核心诉求（≤70字）>|<原始输入中尚未明确的真实关键歧义；若无则填“无”>\n",
        "【只读硬约束词表】"}},
      {"PROTOCOL_APPENDIX_EN",
       991,
       989,
       8,
       3,
       {"\n\n# Execution & Alignment Protocol\n", "**First-Principles & XY-Problem Check**",
        "**Conditional Ambiguity Gate (No Mechanical Interrogation)**", "**Halt & Align**",
        "**3 distinct solution variants**", "**Direct Delivery**", "**Red-Team Self-Falsification**"}},
      {"PROTOCOL_APPENDIX_ZH",
       974,
       364,
       8,
       3,
       {"\n\n# 推进与决策协议\n", "**第一性原理与伪需求校准**", "**按需拦截分流（严禁机械盘问或盲目硬干）**",
        "**触发拦截**", "**3 版差异化方案**", "**免拦截直出**", "**最强反方自证伪**"}},
  };
  const std::vector<PromptText> texts = prompt_texts();
  ASSERT_EQ(texts.size(), lints.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Lint& lint = lints[i];
    const std::string_view text = texts[i].text;
    ASSERT_EQ(texts[i].name, lint.name);
    EXPECT_NEAR(double(text.size()), double(lint.bytes), 0.12 * double(lint.bytes)) << lint.name;
    EXPECT_NEAR(double(core::unicode::count_scalars(text)), double(lint.chars), 0.12 * double(lint.chars)) << lint.name;
    EXPECT_EQ(std::size_t(std::count(text.begin(), text.end(), '\n')) + 1, lint.lines) << lint.name;
    for (const std::string_view needle : lint.must_contain) {
      EXPECT_NE(text.find(needle), std::string_view::npos) << lint.name << " lacks " << needle;
    }
    // Numbered rules run 1..n at line starts, with no further numbered line.
    std::size_t next = 1;
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t lf = std::min(text.find('\n', start), text.size());
      const std::string_view line = text.substr(start, lf - start);
      if (!line.empty() && line[0] >= '1' && line[0] <= '9' && line.substr(1, 2) == ". ") {
        EXPECT_EQ(std::size_t(line[0] - '0'), next) << lint.name << ": " << line;
        ++next;
      }
      start = lf + 1;
    }
    EXPECT_EQ(next - 1, lint.rules) << lint.name;
    EXPECT_EQ(text.find('\r'), std::string_view::npos) << lint.name;
    EXPECT_EQ(text.find(" \n"), std::string_view::npos) << lint.name << " has trailing spaces";
  }
}

// The directive formats the prompts demand are the ones the directive stage reads.
TEST(PromptTemplates, demanded_directives_parse) {
  const auto role = parse_role_directive("@role:general_structurer|资深临床营养学顾问");
  ASSERT_TRUE(role.has_value());
  EXPECT_EQ(role->id, "general_structurer");
  const std::string_view appendix = triage_appendix();
  const std::size_t at = appendix.find("\n@triage:");
  ASSERT_NE(at, std::string_view::npos);
  const std::string_view line = appendix.substr(at + 1, appendix.find('\n', at + 1) - at - 1);
  const auto triage = parse_triage_directive(line);
  ASSERT_TRUE(triage.has_value());
  EXPECT_EQ(triage->intent, "<剔除口语反悔废话后的真实核心诉求（≤70字）>");
}

}  // namespace
}  // namespace pemo::prompt

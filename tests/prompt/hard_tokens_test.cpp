#include "prompt/hard_tokens.hpp"

#include <gtest/gtest.h>

namespace pemo::prompt {
namespace {

using Tokens = std::vector<std::string>;

TEST(HardTokens, extraction_cases) {
  struct Case {
    std::string text;
    Tokens want;
  };
  const Case cases[] = {
      // Backticked spans first, then flags, then the rest in text order; duplicates ignore case.
      {"看看 `src/main.rs`，然后改 src/main.rs 和 main.rs 与 MAIN.RS --ar 16:9 main.rs",
       {"src/main.rs", "--ar 16:9", "main.rs"}},
      {"a cat --ar=16:9", {"--ar 16:9"}},
      {"a cat --ar  16:9, in the rain", {"--ar 16:9"}},
      {"a cat --ar -5", {"--ar"}},
      {"a cat --ar", {"--ar"}},
      {"--AR 16:9 keeps its case", {"--AR 16:9"}},
      {"a --v\t6.1 b", {"--v 6.1"}},
      {"高清 --hd，谢谢", {"--hd"}},
      {"--hdr please", {"--hdr"}},
      {"x --seed 123456789012345678901234567890123 y", {"--seed"}},
      {"x --seed 12345678901234567890123456789012 y", {"--seed 12345678901234567890123456789012"}},
      {"x--tile y", {"x--tile"}},
      // Ratios, resolutions, times.
      {"1080P 4K 16:9, 10:30 2.35:1", {"1080P", "4K", "16:9", "2.35:1"}},
      {"404 2024 E0308 e0308 v1.2 V1.2 v1", {"404", "E0308", "v1.2"}},
      {"24fps 24 fps 30秒 30 秒 1.5s 100% 5毫秒 2小时", {"24fps", "30秒", "1.5s", "100%", "5毫秒", "2小时"}},
      {"f/1.8 f/ f/x 85mm", {"f/1.8", "85mm"}},
      // Backticked spans: 2 to 48 characters, at most three words, no line feed, skip words.
      {"`ab` `c` `" + std::string(49, 'x') + "` `one two three four` `a b c`", {"ab", "a b c"}},
      {"`" + std::string(48, 'y') + "`", {std::string(48, 'y')}},
      {"`json` `TRUE` `Bash` `README.md`", {"README.md"}},
      {"README.md README.MD .eslintrc.json", {"README.md", "eslintrc.json"}},
      {"```rust\nlet x = 1;\n```", {}},
      {"`multi\nline`", {}},
      // Paths, identifiers.
      {"/usr/local/bin /tmp src/lib/app.tsx lib/foo", {"/usr/local/bin", "src/lib/app.tsx"}},
      {"https://example.com/a/b", {"//example.com/a/b"}},
      {"user_id my-flag trailing_ camelCase HTTPServer Hello API plain",
       {"user_id", "my-flag", "camelCase", "HTTPServer"}},
      {"状态码404和E0502都要处理", {"404", "E0502"}},
  };
  for (const auto& c : cases) EXPECT_EQ(extract_hard_tokens(c.text), c.want) << c.text;
}

TEST(HardTokens, the_seventeenth_token_is_ignored) {
  std::string text;
  Tokens want;
  for (int i = 0; i < 20; ++i) {
    const std::string token = "file_" + std::to_string(i) + ".rs";
    text += token + " ";
    if (i < 16) want.push_back(token);
  }
  EXPECT_EQ(extract_hard_tokens(text), want);
  EXPECT_EQ(extract_hard_tokens(
                "`a1` `a2` `a3` `a4` `a5` `a6` `a7` `a8` `a9` `b1` `b2` `b3` `b4` `b5` `b6` `b7` `b8` --ar 1:1")
                .size(),
            kMaxHardTokens);
}

TEST(HardTokens, audit_finds_missing_tokens) {
  const Tokens tokens{"--ar 16:9", "src/main.rs", "useState", "404"};
  EXPECT_EQ(find_missing_hard_tokens(tokens, "Use --AR 16:9 please, see src / main.rs and usestate"), (Tokens{"404"}));
  EXPECT_EQ(find_missing_hard_tokens(tokens, "--ar  16:9"), (Tokens{"src/main.rs", "useState", "404"}));
  EXPECT_EQ(find_missing_hard_tokens(tokens, " \n\t "), Tokens{});
  EXPECT_EQ(find_missing_hard_tokens({}, "anything"), Tokens{});
}

TEST(HardTokens, repair_appends_tokens) {
  struct Case {
    std::string output;
    Tokens tokens;
    bool english;
    std::string want;
  };
  const Case cases[] = {
      {"A cat on a roof.", {"a_b", "--ar 16:9"}, true, "A cat on a roof. a_b --ar 16:9"},
      {"A cat on a roof", {"a_b", "--ar 16:9"}, true, "A cat on a roof, a_b --ar 16:9"},
      {"一只猫。\n\n", {"x_y", "z_w"}, false, "一只猫。 x_y, z_w"},
      {"flags only", {"--tile", "--v 6"}, false, "flags only --tile --v 6"},
      {"unchanged  ", {}, true, "unchanged  "},
      {"# Role\nbody\n",
       {"a.py", "16:9"},
       true,
       "# Role\nbody\n\n# Preserved Hard Constraints\n- Strictly preserve and honor these exact identifiers, flags, "
       "paths, "
       "and metrics from the raw request without renaming or altering them: `a.py`, `16:9`."},
      {"intro\n# 角色设定\n内容",
       {"a.py", "16:9"},
       false,
       "intro\n# 角色设定\n内容\n\n# 补充硬性约束（源自原始输入）\n- "
       "执行时请严格保留并对齐以下源自原始输入的专有标识符、路径参数与量化指标，禁止擅自改名或省略：`a.py`、`16:9`。"},
      {"# Role\n\n# Preserved Hard Constraints\n- old",
       {"b.rs"},
       true,
       "# Role\n\n# Preserved Hard Constraints\n- old\n- `b.rs`"},
      {"#hashtag text", {"q_r"}, true, "#hashtag text, q_r"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(append_preserved_constraints(c.output, c.tokens, c.english), c.want) << c.output;
}

}  // namespace
}  // namespace pemo::prompt

// Ten thousand generated inputs through every entry point of the offline prompt engine: nothing
// crashes, nothing grows without bound, and the invariants callers rely on hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>

#include "core/unicode.hpp"
#include "prompt/expert_roles.hpp"
#include "prompt/hard_tokens.hpp"
#include "prompt/prompt_preprocess.hpp"
#include "prompt/prompt_templates.hpp"
#include "prompt/stream_header_parser.hpp"

namespace pemo::prompt {
namespace {

namespace uni = core::unicode;

// Fragments that reach the interesting branches, mixed with random bytes.
constexpr std::array<std::string_view, 48> kFragments{
    "`",
    "```",
    "~~~",
    "```py\n",
    "\n",
    "\r\n",
    "\r",
    " ",
    "\t",
    "\u3000",
    "\u200b",
    "\ufeff",
    "--ar ",
    "--ar=",
    "16:9",
    "--v 6.1",
    "--tile",
    "--hd，",
    "-5",
    "src/main.rs",
    "/usr/bin",
    "README.md",
    ".eslintrc.json",
    "v1.2.3",
    "E0308",
    "404",
    "2024",
    "24fps",
    "30秒",
    "f/1.8",
    "1080P",
    "snake_case",
    "camelCase",
    "HTTPServer",
    "不对，应该是",
    "wait no ",
    "校对",
    "模仿文风",
    "traceback (most recent ",
    "我们下周要在杭州举办",
    "，",
    "。",
    "https://example.com/a",
    "@role:",
    "@triage:",
    "|",
    "# ",
    "无",
};

std::string random_text(std::mt19937& rng) {
  std::uniform_int_distribution<int> pieces(0, 60);
  std::uniform_int_distribution<std::size_t> pick(0, kFragments.size() + 8);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string out;
  for (int n = pieces(rng); n > 0; --n) {
    const std::size_t k = pick(rng);
    if (k < kFragments.size()) {
      out.append(kFragments[k]);
    } else if (k == kFragments.size()) {
      out.push_back(static_cast<char>(byte(rng)));  // possibly ill-formed UTF-8
    } else {
      out.push_back(static_cast<char>('a' + byte(rng) % 26));
    }
  }
  return out;
}

void check_preprocess(const std::string& raw) {
  const PreprocessedInput p = preprocess_prompt_input(raw, parse_triage_mode(raw.size() % 2 ? "on" : "auto"));
  ASSERT_LE(p.losslessText.size(), 3 * raw.size());
  ASSERT_TRUE(uni::is_valid_utf8(p.losslessText));
  ASSERT_EQ(sanitize_raw_input(p.losslessText), p.losslessText);
  ASSERT_LE(p.mustKeepTokens.size(), kMaxHardTokens);
  std::set<std::string> seen;
  for (const auto& token : p.mustKeepTokens) {
    const std::size_t chars = uni::count_scalars(token);
    ASSERT_TRUE(chars >= 2 && chars <= 48) << token;
    ASSERT_TRUE(seen.insert(uni::to_lower(token)).second) << token;
  }
  ASSERT_GE(p.chaosScore, 0.0F);
  ASSERT_LE(p.chaosScore, 1.0F);
  if (p.enableInlineTriage) {
    ASSERT_TRUE(!p.exemptReason || *p.exemptReason == TriageExemption::short_clear);
  }
  const std::vector<std::string> missing = find_missing_hard_tokens(p.mustKeepTokens, raw);
  // The missing tokens are the extracted ones, in their order.
  auto it = p.mustKeepTokens.begin();
  for (const auto& token : missing) {
    it = std::find(it, p.mustKeepTokens.end(), token);
    ASSERT_NE(it, p.mustKeepTokens.end()) << token;
  }
  if (!p.mustKeepTokens.empty()) {
    const std::string repaired = append_preserved_constraints("x" + raw, p.mustKeepTokens, raw.size() % 3 == 0);
    ASSERT_TRUE(find_missing_hard_tokens(p.mustKeepTokens, repaired).empty()) << raw;
  }
  (void)infer_builtin_role(raw, false);
  UserMessageInput in;
  in.isAutoRole = raw.size() % 2 == 0;
  in.roleId = raw;
  in.mustKeepTokens = p.mustKeepTokens;
  in.userInput = p.losslessText;
  ASSERT_GE(build_user_message(in).size(), p.losslessText.size());
  (void)protocol_appendix_for_role("deep", raw, raw, raw);
}

void check_directive_stage(const std::string& reply, std::mt19937& rng) {
  StreamHeaderParser parser(reply.size() % 2 == 0, reply.size() % 3 == 0);
  std::uniform_int_distribution<std::size_t> step(0, 12);
  std::string body;
  for (std::size_t pos = 0; pos < reply.size();) {
    const std::size_t n = std::min(step(rng), reply.size() - pos);
    body += parser.push_stream_text(std::string_view(reply).substr(pos, n)).delta;
    pos += n;
  }
  body += parser.finish_stream_text().delta;
  // Nothing is invented: the body is at most the reply (an unfinished sequence becomes U+FFFD).
  ASSERT_LE(body.size(), reply.size() + 3);
  if (uni::is_valid_utf8(reply)) {
    ASSERT_TRUE(uni::is_valid_utf8(body));
  }
}

TEST(PromptFuzz, ten_thousand_generated_inputs) {
  std::mt19937 rng(20240611U);
  for (int i = 0; i < 10000; ++i) {
    const std::string raw = random_text(rng);
    ASSERT_NO_FATAL_FAILURE(check_preprocess(raw)) << "input #" << i;
    ASSERT_NO_FATAL_FAILURE(check_directive_stage(raw, rng)) << "input #" << i;
  }
}

}  // namespace
}  // namespace pemo::prompt

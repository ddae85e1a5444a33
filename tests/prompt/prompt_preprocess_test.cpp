#include "prompt/prompt_preprocess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/json_parse.hpp"

namespace pemo::prompt {
namespace {

core::json::Value load_shared_cases() {
  std::ifstream in(std::string(PEMO_SOURCE_DIR) + "/tests/fixtures/prompt_preprocess_cases.json");
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = core::json::parse(text.str());
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error());
  return parsed ? (*parsed)["cases"] : core::json::Value::array();
}

TEST(PromptPreprocess, shared_fixture_cases_hold) {
  const core::json::Value cases = load_shared_cases();
  ASSERT_GT(cases.size(), 20U);
  for (const auto& c : cases) {
    const std::string name = c["name"].get<std::string>();
    const PreprocessedInput got =
        preprocess_prompt_input(c["input"].get<std::string>(), parse_triage_mode(c["triageMode"].get<std::string>()));
    const auto& expect = c["expect"];
    if (expect.contains("losslessText")) {
      EXPECT_EQ(got.losslessText, expect["losslessText"].get<std::string>()) << name;
    }
    if (expect.contains("mustKeepTokens")) {
      EXPECT_EQ(got.mustKeepTokens, expect["mustKeepTokens"].get<std::vector<std::string>>()) << name;
    }
    if (expect.contains("chaosScore")) {
      EXPECT_NEAR(got.chaosScore, expect["chaosScore"].get<double>(), 0.005) << name;
    }
    if (expect.contains("exemptReason")) {
      const std::string want = expect["exemptReason"].is_null() ? "" : expect["exemptReason"].get<std::string>();
      EXPECT_EQ(got.exemptReason ? triage_exemption_name(*got.exemptReason) : "", want) << name;
    }
    if (expect.contains("enableInlineTriage")) {
      EXPECT_EQ(got.enableInlineTriage, expect["enableInlineTriage"].get<bool>()) << name;
    }
  }
}

TEST(PromptPreprocess, all_three_signals_give_exactly_one) {
  const std::string text =
      "我们下周要在杭州举办一场面向开发者的技术分享会需要提前准备场地物料和嘉宾邀请名单我们下周要在杭州举办一场面向开发"
      "者"
      "不对改成我们下周要在杭州举办一场面向开发者的技术分享会需要提前准备场地物料和嘉宾邀请名单我们下周要在杭州举办"
      "\nTraceback (most recent call last):\nValueError: bad value";
  const PreprocessedInput got = preprocess_prompt_input(text, TriageMode::automatic);
  EXPECT_EQ(got.chaosScore, 1.0F);
  EXPECT_TRUE(got.enableInlineTriage);
}

TEST(PromptPreprocess, triage_mode_spellings) {
  const std::pair<std::string_view, TriageMode> cases[] = {
      {"on", TriageMode::always},       {"  ON \t", TriageMode::always}, {"true", TriageMode::always},
      {"Always", TriageMode::always},   {"FALSE", TriageMode::never},    {"off", TriageMode::never},
      {" never ", TriageMode::never},   {"auto", TriageMode::automatic}, {"", TriageMode::automatic},
      {"maybe", TriageMode::automatic}, {"ｏｎ", TriageMode::automatic},
  };
  for (const auto& [text, mode] : cases) EXPECT_EQ(parse_triage_mode(text), mode) << text;
}

TEST(PromptPreprocess, stray_fence_opens_to_the_end_and_unclosed_fence_strips_everything_after) {
  EXPECT_EQ(strip_fenced_blocks("a\n```\nb\n```\nc"), "a\nc");
  EXPECT_EQ(strip_fenced_blocks("a\n  ~~~x\nb\nc"), "a");
  EXPECT_EQ(sanitize_raw_input("\n\n  body  \n\n"), "body");
  // Control characters other than tab and line feed go, C1 controls stay.
  EXPECT_EQ(sanitize_raw_input("a\x01\x7F\u200C\u200D b\u0085c"), "a b\u0085c");
}

TEST(PromptPreprocess, code_like_lines) {
  const std::pair<std::string_view, bool> cases[] = {
      {"  SELECT * FROM t", true},
      {"fn", false},
      {"fn main", true},
      {"#include <x>", true},
      {"#!/bin/sh", true},
      {"$ npm install", true},
      {"// note", true},
      {"* bullet", true},
      {"a = b(c)", true},
      {"a = b", false},
      {"", false},
      {"   ", false},
      {"计算结果 (a) = 几何平均", false},
      {"结果 (a) = b", true},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(is_code_like_line(line), want) << line;
}

TEST(PromptPreprocess, self_correction_markers_in_both_languages) {
  const std::pair<std::string_view, bool> cases[] = {
      {"用 React 写，哦不对用 Vue", true},  {"算了，换成 Python", true},    {"算了,换成 Python", false},
      {"Use Go. Wait, no, use Rust", true}, {"WAIT NO let me think", true}, {"I MEAN USE postgres", true},
      {"never mind, use tabs", true},       {"nevermind", false},           {"correction: 5 items", true},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(has_oral_self_correction(text), want) << text;
}

TEST(PromptPreprocess, exemption_head_is_counted_in_characters_of_the_fence_stripped_text) {
  // 259 characters then the marker straddling position 260: only its first character is in the head.
  const std::string filler(259, 'a');
  EXPECT_EQ(classify_triage_exemption(filler + " proofread"), std::nullopt);
  EXPECT_EQ(classify_triage_exemption(std::string(252, 'a') + "校对"), TriageExemption::proofread_or_translate);
  // A fenced block in front does not push the marker out of the head.
  EXPECT_EQ(classify_triage_exemption("```\n" + std::string(300, 'b') + "\n```\n请帮我校对这段文字的错别字和标点"),
            TriageExemption::proofread_or_translate);
}

}  // namespace
}  // namespace pemo::prompt

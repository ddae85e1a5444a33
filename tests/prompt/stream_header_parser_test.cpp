#include "prompt/stream_header_parser.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pemo::prompt {
namespace {

// Everything a run would forward: the last role and triage seen and the body in order.
struct Collected {
  std::string body;
  std::optional<RoleDirective> role;
  std::optional<TriageDirective> triage;
  bool operator==(const Collected&) const = default;
};

void collect(Collected& into, StreamHeaderOutput out) {
  into.body += out.delta;
  if (out.role) into.role = std::move(out.role);
  if (out.triage) into.triage = std::move(out.triage);
}

Collected run_pieces(const std::vector<std::string>& pieces, bool auto_role, bool triage) {
  StreamHeaderParser parser(auto_role, triage);
  Collected c;
  for (const auto& piece : pieces) collect(c, parser.push_stream_text(piece));
  collect(c, parser.finish_stream_text());
  return c;
}

TEST(StreamHeaderParser, plain_reply_passes_through) {
  EXPECT_EQ(run_pieces({"\n\nHello"}, false, false).body, "Hello");
  EXPECT_EQ(run_pieces({" Hi\n"}, false, false).body, " Hi\n");
  EXPECT_EQ(run_pieces({"\r\n", "\n", "\r\nBody\r\n"}, false, false).body, "Body\r\n");
}

TEST(StreamHeaderParser, role_directive_split_across_pieces) {
  StreamHeaderParser parser(true, false);
  const StreamHeaderOutput first = parser.push_stream_text("@role:software_archi");
  EXPECT_TRUE(first.empty());
  const StreamHeaderOutput second = parser.push_stream_text("tect|软件架构师\n# 角色");
  ASSERT_TRUE(second.role.has_value());
  EXPECT_EQ(*second.role, (RoleDirective{"software_architect", "软件架构师"}));
  EXPECT_EQ(second.delta, "# 角色");
}

TEST(StreamHeaderParser, role_directive_forms) {
  struct Case {
    std::string line;
    std::optional<RoleDirective> want;
  };
  const Case cases[] = {
      {"@role:|标题", RoleDirective{"", "标题"}},
      {"@role:abc|", RoleDirective{"general_structurer", "abc|"}},
      {"@role:abc", RoleDirective{"general_structurer", "abc"}},
      {"  @role: a | b | c  ", RoleDirective{"a", "b | c"}},
      {"@role:", std::nullopt},
      {"@role:   ", std::nullopt},
      {"@Role:a|b", std::nullopt},
      {"x @role:a|b", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_role_directive(c.line), c.want) << c.line;
}

TEST(StreamHeaderParser, triage_directive_forms) {
  struct Case {
    std::string line;
    std::optional<TriageDirective> want;
  };
  const Case cases[] = {
      {"@triage:整理会议纪要|无", TriageDirective{"整理会议纪要", std::nullopt}},
      {"@triage:a|N/A", TriageDirective{"a", std::nullopt}},
      {"@triage:a| None ", TriageDirective{"a", std::nullopt}},
      {"@triage:a|NULL", TriageDirective{"a", std::nullopt}},
      {"@triage:a|—", TriageDirective{"a", std::nullopt}},
      {"@triage:a|-", TriageDirective{"a", std::nullopt}},
      {"@triage:a|暂无", TriageDirective{"a", std::nullopt}},
      {"@triage:a|", TriageDirective{"a", std::nullopt}},
      {"@triage:a|待定", TriageDirective{"a", "待定"}},
      {"@triage:a|Nones", TriageDirective{"a", "Nones"}},
      {"@triage:只写意图", TriageDirective{"只写意图", std::nullopt}},
      {"@triage:|y", std::nullopt},
      {"@triage:", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_triage_directive(c.line), c.want) << c.line;
}

TEST(StreamHeaderParser, lone_role_prefix_line_is_body) {
  const Collected c = run_pieces({"@role:\nText"}, true, false);
  EXPECT_FALSE(c.role.has_value());
  EXPECT_EQ(c.body, "@role:\nText");
}

TEST(StreamHeaderParser, directive_order_decides_what_is_header) {
  const Collected both = run_pieces({"@role:a|A\n@triage:b|c\nBody"}, true, true);
  EXPECT_EQ(both.role, (RoleDirective{"a", "A"}));
  EXPECT_EQ(both.triage, (TriageDirective{"b", "c"}));
  EXPECT_EQ(both.body, "Body");
  const Collected swapped = run_pieces({"@triage:b|c\n@role:a|A\nBody"}, true, true);
  EXPECT_FALSE(swapped.role.has_value());
  EXPECT_EQ(swapped.triage, (TriageDirective{"b", "c"}));
  EXPECT_EQ(swapped.body, "@role:a|A\nBody");
}

TEST(StreamHeaderParser, incomplete_prose_is_released_at_eight_characters) {
  StreamHeaderParser parser(true, false);
  EXPECT_TRUE(parser.push_stream_text("Hello w").empty());
  EXPECT_EQ(parser.push_stream_text("o").delta, "Hello wo");
  EXPECT_EQ(parser.push_stream_text("rld").delta, "rld");
}

TEST(StreamHeaderParser, held_directive_is_parsed_at_the_end) {
  StreamHeaderParser parser(true, false);
  EXPECT_TRUE(parser.push_stream_text("@role:x|y").empty());
  const StreamHeaderOutput end = parser.finish_stream_text();
  EXPECT_EQ(end.role, (RoleDirective{"x", "y"}));
  EXPECT_EQ(end.delta, "");
}

TEST(StreamHeaderParser, overlong_incomplete_line_ends_the_header) {
  const std::string with_heading = "@role:x|y # T" + std::string(208, 'a');
  ASSERT_EQ(with_heading.size(), 221U);
  StreamHeaderParser parser(true, false);
  EXPECT_TRUE(parser.push_stream_text(with_heading.substr(0, 220)).empty());
  const StreamHeaderOutput out = parser.push_stream_text(with_heading.substr(220));
  EXPECT_EQ(out.role, (RoleDirective{"x", "y"}));
  EXPECT_TRUE(out.delta.starts_with("# T"));

  StreamHeaderParser bare(true, false);
  const StreamHeaderOutput dropped = bare.push_stream_text("@role:x|" + std::string(213, 'z'));
  EXPECT_TRUE(dropped.empty());
  EXPECT_EQ(bare.push_stream_text("later").delta, "later");
}

TEST(StreamHeaderParser, blank_lines_and_leading_line_breaks_vanish) {
  const Collected c =
      run_pieces({"\r\n", "@role:a|A\r\n\r\n", "\r\n@triage:i|", "无\r\n", "\r\n", "\n", "Body\r\n"}, true, true);
  EXPECT_EQ(c.role, (RoleDirective{"a", "A"}));
  EXPECT_EQ(c.triage, (TriageDirective{"i", std::nullopt}));
  EXPECT_EQ(c.body, "Body\r\n");
}

TEST(StreamHeaderParser, whole_reply_is_one_push_and_the_finish_merged) {
  const StreamHeaderOutput out = parse_whole_reply_text("@role:a|A\n\nBody text", true, false);
  EXPECT_EQ(out.role, (RoleDirective{"a", "A"}));
  EXPECT_FALSE(out.triage.has_value());
  EXPECT_EQ(out.delta, "Body text");
  const StreamHeaderOutput only_head = parse_whole_reply_text("@triage:a|b", false, true);
  EXPECT_EQ(only_head.triage, (TriageDirective{"a", "b"}));
  EXPECT_EQ(only_head.delta, "");
}

// The same reply cut at every byte (and fed a byte at a time) gives the same directives and body.
TEST(StreamHeaderParser, result_does_not_depend_on_where_the_stream_is_split) {
  struct Fixture {
    std::string reply;
    bool auto_role;
    bool triage;
  };
  const Fixture fixtures[] = {
      {"\r\n@role:software_architect|首席软件架构师\r\n\r\n@triage:修复登录接口超时|是否兼容旧版客户端\n\n# 角色设定\n"
       "你是一位资深工程师。\n# 核心任务\n排查 `src/main.rs` 的超时。",
       true, true},
      {"@role:image_generator|资深 AI 绘图提示词架构师\n一只橘猫坐在屋顶上，夕阳逆光 --ar 16:9\n\nPrompt (EN): an "
       "orange cat",
       true, false},
      {"\n\n@triage:整理会议纪要|无\n# 角色设定\n会议纪要专家", false, true},
      {"  直接开始的正文，没有任何指令行，也没有换行", true, true},
      {"\n\n# Role\nYou are a senior engineer.\n", false, false},
  };
  for (const auto& f : fixtures) {
    const Collected whole = run_pieces({f.reply}, f.auto_role, f.triage);
    for (std::size_t cut = 0; cut <= f.reply.size(); ++cut) {
      EXPECT_EQ(run_pieces({f.reply.substr(0, cut), f.reply.substr(cut)}, f.auto_role, f.triage), whole)
          << "cut at " << cut << " of " << f.reply;
    }
    std::vector<std::string> bytes;
    for (const char ch : f.reply) bytes.emplace_back(1, ch);
    EXPECT_EQ(run_pieces(bytes, f.auto_role, f.triage), whole) << f.reply;
  }
}

TEST(StreamHeaderParser, every_delta_holds_whole_characters) {
  const std::string reply = "正文从这里开始，一直写下去。";
  StreamHeaderParser parser(false, false);
  std::string body;
  for (const char ch : reply) {
    const StreamHeaderOutput out = parser.push_stream_text(std::string(1, ch));
    EXPECT_TRUE(out.delta.empty() || (static_cast<unsigned char>(out.delta[0]) & 0xC0U) != 0x80U);
    body += out.delta;
  }
  body += parser.finish_stream_text().delta;
  EXPECT_EQ(body, reply);
  // A sequence cut off by the end of the reply is not lost silently.
  StreamHeaderParser cut(false, false);
  EXPECT_EQ(cut.push_stream_text("ab\xE4\xB8").delta, "ab");
  EXPECT_EQ(cut.finish_stream_text().delta, "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace pemo::prompt

#include <gtest/gtest.h>

#include <array>

#include "core/json_parse.hpp"
#include "core/json_read.hpp"

using namespace pemo::core::json;

namespace {

Value j(std::string_view text) { return *parse(text); }

template <class F>
std::string error_of(F reader, std::string_view text) {
  auto r = reader(j(text));
  return r ? std::string("<ok>") : r.error();
}

struct Pair {
  std::string name;
  std::uint32_t count = 0;
  std::optional<std::string> note;
  bool flag = true;
};

Read<Pair> read_pair(const Value& v) {
  Pair p;
  RecordReader r(v, "Pair");
  r.required("name", p.name, read_string)
      .required("count", p.count, read_u32)
      .optional("note", p.note, read_string)
      .defaulted("flag", p.flag, read_bool);
  if (auto ok = r.read(); !ok) return std::unexpected(ok.error());
  return p;
}

}  // namespace

TEST(JsonReader, scalar_kinds_and_their_messages) {
  struct Case {
    std::string text;
    std::string u32;
    std::string i32;
  };
  const Case cases[] = {
      {"480", "<ok>", "<ok>"},
      {"480.5", "invalid type: floating point `480.5`, expected u32",
       "invalid type: floating point `480.5`, expected i32"},
      {"-1", "invalid value: integer `-1`, expected u32", "<ok>"},
      {"\"480\"", "invalid type: string \"480\", expected u32", "invalid type: string \"480\", expected i32"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32",
       "invalid value: integer `4294967296`, expected i32"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected u32",
       "invalid value: integer `-2147483649`, expected i32"},
      {"null", "invalid type: null, expected u32", "invalid type: null, expected i32"},
      {"true", "invalid type: boolean `true`, expected u32", "invalid type: boolean `true`, expected i32"},
      {"1.0", "invalid type: floating point `1.0`, expected u32", "invalid type: floating point `1.0`, expected i32"},
      {"[]", "invalid type: sequence, expected u32", "invalid type: sequence, expected i32"},
      {"{}", "invalid type: map, expected u32", "invalid type: map, expected i32"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(read_u32, c.text), c.u32) << c.text;
    EXPECT_EQ(error_of(read_i32, c.text), c.i32) << c.text;
  }
  EXPECT_EQ(error_of(read_string, "5"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(error_of(read_bool, "\"true\""), "invalid type: string \"true\", expected a boolean");
  EXPECT_EQ(error_of(read_f32, "\"x\""), "invalid type: string \"x\", expected f32");
  EXPECT_EQ(error_of(read_u8, "256"), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(error_of(read_string, R"("a\"b\n")"), "<ok>");
  EXPECT_EQ(describe_unexpected(j(R"("a\"b\n")")), R"(string "a\"b\n")");
}

TEST(JsonReader, floats_accept_integers_and_lists_check_each_element) {
  EXPECT_EQ(*read_f32(j("3")), 3.0F);
  EXPECT_EQ(error_of([](const Value& v) { return read_list(v, read_u32); }, "[1,2,-3]"),
            "invalid value: integer `-3`, expected u32");
  EXPECT_EQ(error_of([](const Value& v) { return read_list(v, read_u32); }, "{}"),
            "invalid type: map, expected a sequence");
}

TEST(JsonReader, enumerations_by_spelling_or_one_member_object) {
  constexpr std::array<std::string_view, 2> channels{"stable", "beta"};
  EXPECT_EQ(*read_enum(j("\"beta\""), channels), 1U);
  EXPECT_EQ(*read_enum(j(R"({"beta":null})"), channels), 1U);
  EXPECT_EQ(read_enum(j("\"Beta\""), channels).error(), "unknown variant `Beta`, expected `stable` or `beta`");
  EXPECT_EQ(read_enum(j("1"), channels).error(), "invalid type: integer `1`, expected string or map");
  constexpr std::array<std::string_view, 3> three{"a", "b", "c"};
  EXPECT_EQ(read_enum(j("\"d\""), three).error(), "unknown variant `d`, expected one of `a`, `b`, `c`");
}

TEST(JsonReader, records_by_key_or_by_position) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"name":"a","count":1})", "<ok>"},
      {R"({"name":"a","count":1,"extra":5,"Name":3})", "<ok>"},
      {R"({"count":1})", "missing field `name`"},
      {R"({"name":5})", "invalid type: integer `5`, expected a string"},
      {R"({"name":"a","count":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"note":1,"count":"x","name":"a"})", "invalid type: string \"x\", expected u32"},
      {R"(["a",1,null])", "<ok>"},
      {R"(["a",1,null,false])", "<ok>"},
      {R"(["a",1])", "invalid length 2, expected struct Pair with 4 elements"},
      {R"(["a",1,null,false,5])", "invalid length 5, expected fewer elements in array"},
      {R"("x")", "invalid type: string \"x\", expected struct Pair"},
      {"null", "invalid type: null, expected struct Pair"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(read_pair, c.text), c.expected) << c.text;
  }
  const auto p = *read_pair(j(R"({"name":"n","count":7,"note":null})"));
  EXPECT_EQ(p.count, 7U);
  EXPECT_FALSE(p.note.has_value());
  EXPECT_TRUE(p.flag);
}

TEST(JsonParse, guards_and_positions) {
  EXPECT_EQ(parse("\xEF\xBB\xBF{}").error(), "expected value at line 1 column 1");
  std::string deep(129, '[');
  deep += std::string(129, ']');
  EXPECT_EQ(parse(deep).error(), "recursion limit exceeded at line 1 column 129");
  std::string ok_depth = std::string(128, '[') + std::string(128, ']');
  EXPECT_TRUE(parse(ok_depth));
  EXPECT_FALSE(parse("{"));
  EXPECT_FALSE(parse("{}x"));
  EXPECT_FALSE(parse(""));
  EXPECT_TRUE(parse(" 5 "));
  EXPECT_EQ((*parse(R"({"a":1,"a":2})"))["a"], 2);
  EXPECT_TRUE(parse(R"("[[[[")"));
}

// A number beyond a double is a reading error like any other, wherever it sits; one too small
// to tell from zero reads as zero.
TEST(JsonParse, numbers_beyond_a_double_are_reading_errors) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  const Case cases[] = {
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e400", "number out of range at line 1 column 6"},
      {R"({"volume":1e400})", "number out of range at line 1 column 15"},
      {"[0,\n 1e999]", "number out of range at line 2 column 6"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.error) << c.text;
  }
  const auto tiny = parse(R"({"volume":1e-400})");
  ASSERT_TRUE(tiny);
  EXPECT_EQ((*tiny)["volume"].get<double>(), 0.0);
}

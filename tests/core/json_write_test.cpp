#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json_parse.hpp"
#include "core/json_write.hpp"

using namespace pemo::core::json;

TEST(JsonWriter, floats_are_written_at_their_own_width_in_shortest_form) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{0.42F, "0.42"},
                        {0.58F, "0.58"},
                        {1.0F, "1.0"},
                        {0.0F, "0.0"},
                        {-0.0F, "-0.0"},
                        {480.5F, "480.5"},
                        {1e-7F, "1e-7"},
                        {123456.0F, "123456.0"},
                        {1.5e20F, "1.5e20"},
                        {0.001F, "0.001"},
                        {3.4028235e38F, "3.4028235e38"},
                        {-2.25F, "-2.25"},
                        {1e13F, "1e13"},
                        {1e12F, "1000000000000.0"}};
  for (const auto& c : cases) EXPECT_EQ(format_f32(c.value), c.text) << c.text;
}

TEST(JsonWriter, doubles_and_non_finite_values) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{0.1, "0.1"},
                        {16.0, "16.0"},
                        {1244.0, "1244.0"},
                        {1e16, "1e16"},
                        {1e15, "1000000000000000.0"},
                        {1e-5, "0.00001"},
                        {1e-6, "1e-6"},
                        {1.25e-7, "1.25e-7"},
                        {std::numeric_limits<double>::infinity(), "null"},
                        {std::nan(""), "null"}};
  for (const auto& c : cases) EXPECT_EQ(format_f64(c.value), c.text) << c.text;
  EXPECT_EQ(format_f32(std::numeric_limits<float>::quiet_NaN()), "null");
}

TEST(JsonWriter, strings_escape_only_quote_backslash_and_controls) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {std::string("\0", 1), "\"\\u0000\""},
      {"/<>&\x7f", "\"/<>&\x7f\""},
      {"汀禾 ✦", "\"汀禾 ✦\""},
      {"a\xff"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"\xE6\xB1", "\"\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_quoted(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

TEST(JsonWriter, compact_keeps_declared_key_order) {
  Writer w;
  w.begin_object().key("z").u64(1).key("a").f32(0.42F).key("m").null().key("list").begin_array().end_array();
  w.key("o").begin_object().end_object().end_object();
  EXPECT_EQ(w.take(), R"({"z":1,"a":0.42,"m":null,"list":[],"o":{}})");
}

TEST(JsonWriter, pretty_golden_with_nested_empty_containers_and_no_trailing_newline) {
  Writer w(Style::pretty);
  w.begin_object();
  w.key("schemaVersion").u64(2);
  w.key("empty").begin_object().end_object();
  w.key("list").begin_array().i64(-1).begin_array().end_array().begin_object().key("k").boolean(true).end_object();
  w.end_array();
  w.key("text").string("x");
  w.end_object();
  EXPECT_EQ(w.take(),
            "{\n"
            "  \"schemaVersion\": 2,\n"
            "  \"empty\": {},\n"
            "  \"list\": [\n"
            "    -1,\n"
            "    [],\n"
            "    {\n"
            "      \"k\": true\n"
            "    }\n"
            "  ],\n"
            "  \"text\": \"x\"\n"
            "}");
}

TEST(JsonWriter, generic_values_keep_sorted_keys_and_number_kinds) {
  auto v = parse(R"({"b":1,"a":[1.0,-2,3.5],"c":{"y":null,"x":"s"}})");
  ASSERT_TRUE(v);
  EXPECT_EQ(to_compact(*v), R"({"a":[1.0,-2,3.5],"b":1,"c":{"x":"s","y":null}})");
  EXPECT_EQ(to_pretty(Value::object()), "{}");
  EXPECT_EQ(to_pretty(Value::array()), "[]");
}

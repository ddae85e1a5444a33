#include "core/json_record.hpp"

#include "core/json_parse.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fixture {

namespace json = pemo::core::json;

enum class Mood : std::uint8_t { calm, busy };
inline constexpr std::array<std::string_view, 2> kMoodNames = {"calm", "busy"};
inline std::span<const std::string_view> enum_names(std::type_identity<Mood>) { return kMoodNames; }

struct Core {
  Mood mood = Mood::calm;
  std::int8_t dir = 1;
};

const json::RecordFields<Core>& describe(std::type_identity<Core>) {
  static const json::RecordFields<Core> fields{"Core",
                                               {json::field("mood", &Core::mood), json::field("dir", &Core::dir)}};
  return fields;
}

// A core extended at its own level, a map keyed by free text, an optional written as null and one
// left out while absent.
struct Extended {
  Core core;
  std::map<std::string, double> ratios;
  std::optional<std::string> note;
  std::optional<std::vector<std::string>> tags;
};

const json::RecordFields<Extended>& describe(std::type_identity<Extended>) {
  static const json::RecordFields<Extended> fields{"Extended", [] {
                                                     auto list = json::inlined(&Extended::core);
                                                     list.push_back(json::defaulted("ratios", &Extended::ratios));
                                                     list.push_back(json::field("note", &Extended::note));
                                                     list.push_back(json::omitted_when_absent("tags", &Extended::tags));
                                                     return list;
                                                   }()};
  return fields;
}

}  // namespace fixture

namespace {

namespace json = pemo::core::json;
using fixture::Extended;
using fixture::Mood;

TEST(JsonRecord, writes_spellings_inlined_parts_maps_and_leaves_out_only_what_says_so) {
  struct Case {
    Extended value;
    const char* text;
  };
  const Case cases[] = {
      {{{Mood::busy, -1}, {{"b", 0.5}, {"a", 1.0}}, std::nullopt, std::nullopt},
       R"({"mood":"busy","dir":-1,"ratios":{"a":1.0,"b":0.5},"note":null})"},
      {{{Mood::calm, 1}, {}, "hi", std::vector<std::string>{"x"}},
       R"({"mood":"calm","dir":1,"ratios":{},"note":"hi","tags":["x"]})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_json(c.value), c.text);
    const auto back = json::read_value<Extended>(*json::parse(c.text));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(json::to_json(*back), c.text);
  }
}

TEST(JsonRecord, reader_names_the_fault_of_each_kind) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"mood":"sleepy","dir":1,"note":null})", "unknown variant `sleepy`, expected `calm` or `busy`"},
      {R"({"mood":"calm","dir":200,"note":null})", "invalid value: integer `200`, expected i8"},
      {R"({"mood":"calm","dir":1,"ratios":[1],"note":null})", "invalid type: sequence, expected a map"},
      {R"({"mood":"calm","dir":1,"ratios":{"a":"x"},"note":null})", "invalid type: string \"x\", expected f64"},
      {R"({"mood":"calm","note":"x"})", "missing field `dir`"},
  };
  for (const auto& c : cases) {
    const auto read = json::read_value<Extended>(*json::parse(c.text));
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), c.error) << c.text;
  }
}

TEST(JsonRecord, kinds_and_presence_as_the_command_table_spells_them) {
  const auto& fields = json::fields_of<Extended>().fields;
  std::vector<std::string> kinds;
  for (const auto& f : fields) kinds.push_back(std::string(f.key) + ":" + f.kind);
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"mood:string", "dir:i8", "ratios:map<f64>", "note:string", "tags:list<string>"}));
  const auto& list = json::fields_of<Extended>();
  EXPECT_TRUE(json::has_field(*json::parse(R"({"note":null})"), list, "note"));
  EXPECT_FALSE(json::has_field(*json::parse(R"({"mood":"calm"})"), list, "note"));
  EXPECT_TRUE(json::has_field(*json::parse(R"(["calm",1,{},null])"), list, "note"));
  EXPECT_FALSE(json::has_field(*json::parse(R"(["calm",1,{}])"), list, "note"));
  EXPECT_FALSE(json::has_field(*json::parse("7"), list, "note"));
  EXPECT_EQ(json::to_json(std::monostate{}), "null");
}

}  // namespace

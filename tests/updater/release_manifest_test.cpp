#include "updater/release_manifest.hpp"

#include <gtest/gtest.h>

#include "updater/positioned_json.hpp"

namespace pemo::updater {
namespace {

TEST(ReleaseManifest, reads_keys_and_aliases_and_ignores_unknown_members) {
  const auto m = read_wire_manifest(R"({
    "version": "v2.2.0", "notes": "n", "pubDate": "2026-01-05", "url": null, "signature": "s",
    "fallbackUrls": ["https://a", "https://b"], "mandatory": null, "rollback": true,
    "rolloutPercentage": 100, "fallbackBrowserUrl": "https://p", "extra": {"x": [1, 2]}, "extra": 3,
    "platforms": {"linux-x86_64": {"url": "https://l", "signature": "t", "fallback_urls": ["https://c"]},
                  "windows-x86_64": ["https://w", "u", []]}
  })");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->version, "v2.2.0");
  EXPECT_EQ(m->pub_date, "2026-01-05");
  EXPECT_FALSE(m->url);
  EXPECT_EQ(m->fallback_urls, (std::vector<std::string>{"https://a", "https://b"}));
  EXPECT_FALSE(m->mandatory);
  EXPECT_EQ(m->rollback, true);
  EXPECT_EQ(m->rollout_percentage, 100);
  EXPECT_EQ(m->fallback_browser_url, "https://p");
  ASSERT_TRUE(m->platforms);
  EXPECT_EQ(m->platforms->at("linux-x86_64"), (PlatformAsset{"https://l", "t", {"https://c"}}));
  EXPECT_EQ(m->platforms->at("windows-x86_64"), (PlatformAsset{"https://w", "u", {}}));
}

TEST(ReleaseManifest, a_repeated_field_is_refused_with_its_position) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  const Case cases[] = {
      {R"({"url":"a","url":"b","version":"1.0.0"})", "duplicate field `url` at line 1 column 16"},
      {"{\n  \"version\": \"2.2.0\",\n  \"pub_date\": \"x\",\n  \"pubDate\": \"y\"\n}",
       "duplicate field `pub_date` at line 4 column 11"},
      {R"({"version":"2.2.0","platforms":{"linux-x86_64":{"url":"https://x","signature":"s","fallbackUrls":[],"fallback_urls":[]}}})",
       "duplicate field `fallback_urls` at line 1 column 115"},
      {R"({"version":"2.2.0","platforms":{"a":{"url":"u","signature":"s"},"a":{"url":"v","signature":"t"}}})",
       "duplicate platform `a` at line 1 column 67"},
      {R"({"version":"2.2.0","version":"2.2.0"})", "duplicate field `version` at line 1 column 28"},
  };
  for (const auto& c : cases) {
    const auto m = read_wire_manifest(c.text);
    ASSERT_FALSE(m) << c.text;
    EXPECT_EQ(m.error(), c.error);
  }
}

TEST(ReleaseManifest, unreadable_values_and_shapes_are_described_where_they_end) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  const Case cases[] = {
      {R"({"url":"x"})", "missing field `version` at line 1 column 11"},
      {R"({"version":null})", "invalid type: null, expected a string at line 1 column 15"},
      {R"({"version":"2.2.0","rollout_percentage":256})",
       "invalid value: integer `256`, expected u8 at line 1 column 43"},
      {R"({"version":"2.2.0","rolloutPercentage":-1})", "invalid value: integer `-1`, expected u8 at line 1 column 41"},
      {R"({"version":"2.2.0","rollout_percentage":50.5})",
       "invalid type: floating point `50.5`, expected u8 at line 1 column 44"},
      {R"({"version":"2.2.0","fallback_urls":null})", "invalid type: null, expected a sequence at line 1 column 39"},
      {R"({"version":"2.2.0","platforms":{"other":{"url":"u"}}})", "missing field `signature` at line 1 column 51"},
      {R"({"version":"2.2.0","rollback":"yes"})",
       R"(invalid type: string "yes", expected a boolean at line 1 column 35)"},
      {R"({"version":"2.2.0","platforms":[]})", "invalid type: sequence, expected a map at line 1 column 33"},
      {R"(["2.2.0",null,null,null,null,[],null,null,null,null])",
       "invalid length 10, expected struct WireManifest with 11 elements at line 1 column 52"},
      {R"(["2.2.0",null,null,null,null,[],null,null,null,null,null,1])",
       "invalid length 12, expected fewer elements in array at line 1 column 59"},
      {R"("2.2.0")", R"(invalid type: string "2.2.0", expected struct WireManifest at line 1 column 7)"},
      {R"({"version":"2.2.0",})", "trailing comma at line 1 column 20"},
      {R"({"version":"2.2.0"} x)", "trailing characters at line 1 column 21"},
      {R"({"version":"2.2.0")", "EOF while parsing an object at line 1 column 18"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\xEF\xBB\xBF{\"version\":\"2.2.0\"}", "expected value at line 1 column 1"},
      {R"({"version":"2.2.0" "url":"x"})", "expected `,` or `}` at line 1 column 20"},
      {R"({version:"2.2.0"})", "key must be a string at line 1 column 2"},
      {R"({"version" "2.2.0"})", "expected `:` at line 1 column 12"},
      {R"({"version":"2.2.0","notes":"a\qb"})", "invalid escape at line 1 column 31"},
      {"{\"version\":\"2.2.0\",\"notes\":\"a\nb\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {R"({"version":"2.2.0","notes":"\ud800x"})", "unexpected end of hex escape at line 1 column 35"},
      {R"({"version":"2.2.0","rollout_percentage":01})", "invalid number at line 1 column 42"},
      {R"({"version":"2.2.0","rollout_percentage":1e999})", "number out of range at line 1 column 45"},
      {R"({"version":"2.2.0","mandatory":tru})", "expected ident at line 1 column 35"},
  };
  for (const auto& c : cases) {
    const auto m = read_wire_manifest(c.text);
    ASSERT_FALSE(m) << c.text;
    EXPECT_EQ(m.error(), c.error) << c.text;
  }
}

TEST(PositionedJson, decodes_escapes_and_numbers_and_limits_depth) {
  const auto node = parse_positioned_json(
      R"({"s":"\u00e9\ud83d\ude00\/\"","u":18446744073709551615,"i":-5,"f":1e2,"big":18446744073709551616})");
  ASSERT_TRUE(node) << node.error();
  ASSERT_EQ(node->members.size(), 5U);
  EXPECT_EQ(node->members[0].value.scalar.get<std::string>(), "\u00e9\U0001F600/\"");
  EXPECT_TRUE(node->members[1].value.scalar.is_number_unsigned());
  EXPECT_EQ(node->members[2].value.scalar.get<std::int64_t>(), -5);
  EXPECT_TRUE(node->members[3].value.scalar.is_number_float());
  EXPECT_TRUE(node->members[4].value.scalar.is_number_float());

  const std::string deep_ok = std::string(128, '[') + std::string(128, ']');
  EXPECT_TRUE(parse_positioned_json(deep_ok));
  const std::string too_deep = std::string(129, '[') + std::string(129, ']');
  const auto refused = parse_positioned_json(too_deep);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "recursion limit exceeded at line 1 column 129");
}

}  // namespace
}  // namespace pemo::updater

#include "updater/version.hpp"

#include <gtest/gtest.h>

namespace pemo::updater {
namespace {

ParsedVersion v(std::string_view text) {
  auto parsed = parse_version_text(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(ParsedVersion{});
}

TEST(Version, parses_the_forgiving_forms) {
  struct Case {
    std::string_view text;
    ParsedVersion expected;
  };
  const Case cases[] = {
      {"  2.1.7  ", {2, 1, 7, std::nullopt}},
      {"V2.1.7", {2, 1, 7, std::nullopt}},
      {"vV2.1.7", {2, 1, 7, std::nullopt}},
      {"\u30002.1.7\u00a0", {2, 1, 7, std::nullopt}},
      {"2.1.7+build.5", {2, 1, 7, std::nullopt}},
      {"2.1.7-", {2, 1, 7, std::nullopt}},
      {"2.1.7- +meta", {2, 1, 7, std::nullopt}},
      {"2.2.0-Beta.2", {2, 2, 0, "beta.2"}},
      {"1.0.0-x-y", {1, 0, 0, "x-y"}},
      {"02.010.0007", {2, 10, 7, std::nullopt}},
      {"18446744073709551615.0.0", {18446744073709551615ULL, 0, 0, std::nullopt}},
      {"2.2.0-rc.1+exp.sha", {2, 2, 0, "rc.1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(v(c.text), c.expected) << c.text;
}

TEST(Version, refuses_anything_but_three_plain_numbers) {
  const std::string_view invalid[] = {"",
                                      "2.1",
                                      "2.1.7.1",
                                      "2..7",
                                      "2.1.x",
                                      "vVvV",
                                      " v ",
                                      "2.1. 7",
                                      "+2.1.7",
                                      "-1.0.0",
                                      "2.1.+7",
                                      "2.1.7a",
                                      "1.0.0x-beta",
                                      "18446744073709551616.0.0",
                                      "99999999999999999999.1.1",
                                      "2.1.7 +x"};
  for (const auto text : invalid) EXPECT_FALSE(parse_version_text(text)) << text;
}

TEST(Version, orders_by_numbers_then_pre_release_identifiers) {
  struct Case {
    std::string_view lower;
    std::string_view higher;
  };
  const Case ordered[] = {
      {"2.2.0-beta.2", "2.2.0-beta.10"},
      {"2.2.0-beta.2", "2.2.0-beta.x"},
      {"2.2.0-rc.1", "2.2.0"},
      {"2.2.0-alpha", "2.2.0-alpha.1"},
      {"2.9.9", "2.10.0"},
      {"2.1.7", "2.1.8"},
      {"1.99.99", "2.0.0"},
      {"2.2.0-rc", "2.2.0-rc.1"},
      {"2.2.0-alpha", "2.2.0-beta"},
      {"2.2.0-beta.99999999999999999999", "2.2.0-beta.a"},  // too large for 64 bits: compared as text
      {"2.2.0-1", "2.2.0-a"},
  };
  for (const auto& c : ordered) {
    EXPECT_TRUE(compare_versions(v(c.lower), v(c.higher)) < 0) << c.lower << " < " << c.higher;
    EXPECT_TRUE(compare_versions(v(c.higher), v(c.lower)) > 0) << c.higher << " > " << c.lower;
    EXPECT_TRUE(is_version_below(v(c.lower), v(c.higher)));
    EXPECT_FALSE(is_version_below(v(c.higher), v(c.lower)));
  }
}

TEST(Version, treats_case_leading_zeros_and_build_metadata_as_equal) {
  const std::pair<std::string_view, std::string_view> equal[] = {
      {"2.2.0-beta.007", "2.2.0-beta.7"},
      {"2.2.0-Beta.2", "2.2.0-beta.2"},
      {"2.1.7+build.5", "2.1.7"},
      {"v2.1.7", "2.1.7+other"},
  };
  for (const auto& [a, b] : equal) {
    EXPECT_TRUE(compare_versions(v(a), v(b)) == 0) << a << " == " << b;
    EXPECT_FALSE(is_version_below(v(a), v(b)));
  }
}

TEST(Version, prefix_stripping_keeps_the_rest_as_written) {
  EXPECT_EQ(strip_version_prefix("  vV2.2.0-Beta+7 "), "2.2.0-Beta+7");
  EXPECT_EQ(strip_version_prefix("vvv"), "");
}

}  // namespace
}  // namespace pemo::updater

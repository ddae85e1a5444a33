#include <gtest/gtest.h>

#include "core/unicode.hpp"

using namespace pemo::core::unicode;

TEST(Unicode, trim_uses_the_white_space_property) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\t\n\r\v\fx\x0B", "x"},
      {"\u3000全角\u3000", "全角"},
      {"\u00A0nbsp\u2003", "nbsp"},
      {"\u200Bzero-width\u200B", "\u200Bzero-width\u200B"},
      {"\uFEFFbom", "\uFEFFbom"},
      {"\u0085next\u2028\u2029", "next"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
  EXPECT_TRUE(is_blank(" \u3000\n"));
  EXPECT_FALSE(is_blank("\u200B"));
}

TEST(Unicode, lower_casing_full_and_ascii) {
  struct Case {
    std::string in;
    std::string full;
    std::string ascii;
  };
  const Case cases[] = {
      {"HeLLo", "hello", "hello"},    {"ÀÉÎ", "àéî", "ÀÉÎ"}, {"İ", "i\u0307", "İ"},
      {"ΣΑΣ", "σας", "ΣΑΣ"},          {"ẞ", "ß", "ẞ"},       {"汀禾 API", "汀禾 api", "汀禾 api"},
      {"ＡＢＣ", "ａｂｃ", "ＡＢＣ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_lower(c.in), c.full) << c.in;
    EXPECT_EQ(to_ascii_lower(c.in), c.ascii) << c.in;
  }
}

TEST(Unicode, counting_decoding_and_cjk) {
  EXPECT_EQ(count_scalars("汀禾ab😀"), 5U);
  EXPECT_EQ(take_scalars("汀禾ab", 3), "汀禾a");
  EXPECT_EQ(to_valid_utf8("a\xC0\x80z"), "a\uFFFD\uFFFDz");
  EXPECT_EQ(to_valid_utf8("\xF0\x9F\x98"), "\uFFFD");
  EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");
  EXPECT_TRUE(is_valid_utf8("\uFFFD ok"));
  EXPECT_FALSE(is_valid_utf8("\xff"));
  EXPECT_TRUE(is_cjk_ideograph(U'汀'));
  EXPECT_TRUE(is_cjk_ideograph(0x20000));
  EXPECT_FALSE(is_cjk_ideograph(U'あ'));
  EXPECT_FALSE(is_cjk_ideograph(U'，'));
}

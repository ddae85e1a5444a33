#include "magic/input_fingerprint.hpp"

#include <gtest/gtest.h>

using pemo::magic::fingerprint_input_text;

TEST(InputFingerprint, known_vector_with_blanks_around_the_text) {
  EXPECT_EQ(fingerprint_input_text(1, std::nullopt, "abc"), 0xb60b96e484addb6cULL);
  EXPECT_EQ(fingerprint_input_text(1, std::nullopt, " \n\tabc\r\n\u3000"), 0xb60b96e484addb6cULL);
  // No window hashes as window 0.
  EXPECT_EQ(fingerprint_input_text(1, 0U, "abc"), 0xb60b96e484addb6cULL);
}

TEST(InputFingerprint, pid_window_and_text_each_change_it) {
  const auto base = fingerprint_input_text(1, std::nullopt, "abc");
  EXPECT_NE(fingerprint_input_text(2, std::nullopt, "abc"), base);
  EXPECT_NE(fingerprint_input_text(1, 1U, "abc"), base);
  EXPECT_NE(fingerprint_input_text(1, std::nullopt, "abd"), base);
  EXPECT_NE(fingerprint_input_text(1 << 8, std::nullopt, "abc"), fingerprint_input_text(1, std::nullopt, "abc"));
  EXPECT_EQ(fingerprint_input_text(5, 6U, ""), fingerprint_input_text(5, 6U, "  "));
}

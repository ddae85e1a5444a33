#include "core/diagnostics.hpp"

#include <gtest/gtest.h>

#include <string>

using pemo::core::diagnostic;

// Each test uses tags of its own: the last line of a tag is remembered for the whole process.
TEST(Diagnostics, a_lasting_fault_is_one_line_and_its_return_after_a_change_is_said_again) {
  ::testing::internal::CaptureStderr();
  diagnostic("LastingA", "device gone");
  diagnostic("LastingA", "device gone");
  diagnostic("LastingB", "device gone");  // another tag is its own line
  diagnostic("LastingA", "device gone");
  diagnostic("LastingA", "device back");
  diagnostic("LastingA", "device back");
  diagnostic("LastingA", "device gone");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[LastingA] device gone\n[LastingB] device gone\n[LastingA] device back\n[LastingA] device gone\n");
}

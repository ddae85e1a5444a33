#include "platform/crash_reload.hpp"

#include <gtest/gtest.h>

namespace pemo::platform {
namespace {

using std::chrono::milliseconds;

TEST(CrashReload, three_reloads_a_minute_with_growing_pauses_then_the_page_stays_stopped) {
  struct Step {
    std::int64_t at_ms;
    std::optional<milliseconds> pause;
  };
  const Step steps[] = {
      {0, milliseconds(500)},       {2'000, milliseconds(1'000)},
      {5'000, milliseconds(2'000)}, {59'999, std::nullopt},  // the fourth end within a minute of the first reload
      {200'000, std::nullopt},                               // and stopped is for good
  };
  CrashReload reload;
  for (const Step& s : steps) EXPECT_EQ(reload.on_ended(s.at_ms), s.pause) << s.at_ms;
  EXPECT_TRUE(reload.stopped());
}

TEST(CrashReload, ends_further_apart_than_a_minute_keep_reloading) {
  CrashReload reload;
  for (std::int64_t at = 0; at < 10 * 60'000; at += 30'000) {
    const auto pause = reload.on_ended(at);
    ASSERT_TRUE(pause.has_value()) << at;
    EXPECT_LE(*pause, milliseconds(1'000)) << "only the reloads of the last minute count";
  }
  EXPECT_FALSE(reload.stopped());
}

}  // namespace
}  // namespace pemo::platform

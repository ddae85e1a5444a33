#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/guarded.hpp"

using pemo::core::Guarded;

namespace {

void fail_while_holding(Guarded<std::string>& g) {
  try {
    auto guard = g.lock();
    *guard = "half-written";
    throw std::runtime_error("task failed");
  } catch (const std::runtime_error&) {}
}

}  // namespace

TEST(Guarded, a_failure_under_the_lock_poisons_it_and_each_use_takes_its_fallback) {
  Guarded<std::string> shortcut("Alt+S");
  EXPECT_EQ(shortcut.read_or(std::string("fallback"), [](const std::string& s) { return s; }), "Alt+S");
  fail_while_holding(shortcut);
  ASSERT_TRUE(shortcut.poisoned());
  EXPECT_EQ(shortcut.read_or(std::string("Alt+S"), [](const std::string& s) { return s; }), "Alt+S");
  EXPECT_FALSE(shortcut.write_or_skip([](std::string& s) { s = "Ctrl+Q"; }));
  const auto rejected = shortcut.with_or_reject([](std::string& s) { return s.size(); });
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(*shortcut.lock(), "half-written");  // the data keeps whatever value it had
}

TEST(Guarded, healthy_lock_runs_every_use_and_a_normal_exit_does_not_poison) {
  Guarded<int> n(1);
  EXPECT_TRUE(n.write_or_skip([](int& v) { v += 1; }));
  EXPECT_EQ(*n.with_or_reject([](int& v) { return v * 10; }), 20);
  try {
    throw std::runtime_error("unrelated");
  } catch (...) {
    auto g = n.lock();  // taken while an exception is being handled, released normally
  }
  EXPECT_FALSE(n.poisoned());
  n.poison_for_test();
  EXPECT_EQ(n.read_or(-1, [](const int& v) { return v; }), -1);
}

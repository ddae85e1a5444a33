#include "sensing/foreground_memory.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "doubles/sim_desktop.hpp"

namespace pemo::sensing {
namespace {

using pemo::doubles::SimDesktop;
using pemo::doubles::SimForeignWindow;

constexpr std::uint32_t kOwnPid = 4000;
constexpr std::uint32_t kEditorPid = 4242;

struct ForegroundFixture : ::testing::Test {
  SimDesktop desktop{kOwnPid};
  LastExternalForeground last;
  std::uint64_t editor = desktop.open(SimForeignWindow{kEditorPid, "editor"});
};

TEST_F(ForegroundFixture, remembers_only_a_window_of_another_process) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> front_pid;  // none: nothing in front
    std::optional<std::uint32_t> remembered;
  };
  const Case cases[] = {
      {"another application", kEditorPid, kEditorPid},
      {"the program's own window", kOwnPid, std::nullopt},
      {"a window without a process", 0, std::nullopt},
      {"nothing in front", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LastExternalForeground fresh;
    if (c.front_pid) {
      desktop.bring_to_front(desktop.open(SimForeignWindow{*c.front_pid, c.name}));
    } else {
      desktop.bring_to_front(std::nullopt);
    }
    EXPECT_EQ(remember_foreground_window(desktop, fresh), c.remembered);
    const auto record = *fresh.lock();
    EXPECT_EQ(record.has_value(), c.remembered.has_value());
  }
}

TEST_F(ForegroundFixture, own_window_in_front_keeps_the_earlier_record) {
  desktop.bring_to_front(editor);
  ASSERT_EQ(remember_foreground_window(desktop, last), kEditorPid);
  desktop.bring_to_front(desktop.open(SimForeignWindow{kOwnPid, "panel"}));
  EXPECT_EQ(remember_foreground_window(desktop, last), std::nullopt);
  EXPECT_EQ(*last.lock(), (ExternalForeground{kEditorPid, editor}));
}

TEST_F(ForegroundFixture, refocus_activates_the_same_window_only_while_it_can_take_the_focus) {
  struct Case {
    const char* name;
    std::function<void(SimDesktop&, std::uint64_t)> meanwhile;
    std::uint32_t asked_pid;
    bool activated;
  };
  const Case cases[] = {
      {"unchanged", [](SimDesktop&, std::uint64_t) {}, kEditorPid, true},
      {"another pid asked", [](SimDesktop&, std::uint64_t) {}, 1234, false},
      {"pid 0 asked", [](SimDesktop&, std::uint64_t) {}, 0, false},
      {"minimised since",
       [](SimDesktop& d, std::uint64_t id) {
         d.change(id, SimForeignWindow{kEditorPid, "editor", true, true});
       },
       kEditorPid, false},
      {"hidden since",
       [](SimDesktop& d, std::uint64_t id) {
         d.change(id, SimForeignWindow{kEditorPid, "editor", false, false});
       },
       kEditorPid, false},
      {"closed since", [](SimDesktop& d, std::uint64_t id) { d.close(id); }, kEditorPid, false},
      {"id reused by another process",
       [](SimDesktop& d, std::uint64_t id) {
         d.close(id);
         d.open(SimForeignWindow{777, "terminal"}, id);
       },
       kEditorPid, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimDesktop d{kOwnPid};
    const auto id = d.open(SimForeignWindow{kEditorPid, "editor"});
    d.bring_to_front(id);
    LastExternalForeground memory;
    ASSERT_EQ(remember_foreground_window(d, memory), kEditorPid);
    d.bring_to_front(std::nullopt);
    c.meanwhile(d, id);
    refocus_remembered_window(d, memory, c.asked_pid);
    EXPECT_EQ(d.activations().size(), c.activated ? 1U : 0U);
    EXPECT_EQ(d.front() == id, c.activated);
  }
}

TEST_F(ForegroundFixture, a_poisoned_record_is_neither_written_nor_used) {
  desktop.bring_to_front(editor);
  last.poison_for_test();
  EXPECT_EQ(remember_foreground_window(desktop, last), kEditorPid);  // the answer still comes
  EXPECT_FALSE(last.lock()->has_value());
  refocus_remembered_window(desktop, last, kEditorPid);
  EXPECT_TRUE(desktop.activations().empty());
}

}  // namespace
}  // namespace pemo::sensing

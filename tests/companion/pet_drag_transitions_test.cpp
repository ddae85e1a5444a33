#include "companion/pet_drag_transitions.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "companion/companion_activity_shared.hpp"

namespace pemo::companion::drag_transitions_test {

class PetDragTransitions : public ::testing::Test {
 public:
  PetDragTransitions() {
    c.companion_enabled = true;
    c.sensing = true;
    c.activity_shared = frame;
    c.sensor = std::make_shared<sensing::SensorCell>(sensing::InputSensorState::fresh(clock.monotonic_ns(), clock));
    c.perch.resting_position = sensing::Point{900.0, 600.0};
  }
  // Perched on the rim of a 400 px box (rim 148 … 444) at y 300.
  void perch_on_box() {
    c.perch.position = sensing::Point{200.0, 300.0};
    c.perch.current_target =
        sensing::PerchTarget{sensing::InputBox{100.0, 500.0, 480.0, 520.0, 5}, "editor", "input_box", 200.0, 300.0};
  }
  std::uint64_t generation() const { return c.probe_epoch->load(); }
  sensing::Instant now() const { return clock.monotonic_ns(); }

  core::ManualClock clock{50 * sensing::kSecond};
  std::shared_ptr<CompanionActivityShared> frame = std::make_shared<CompanionActivityShared>();
  CompanionController c;
};

TEST_F(PetDragTransitions, lifting_the_pet_wakes_an_enabled_companion_and_later_steps_only_age_the_probes) {
  struct Case {
    const char* what;
    bool enabled;
  };
  for (const Case k : {Case{"companion on", true}, Case{"companion off", false}}) {
    SCOPED_TRACE(k.what);
    c = CompanionController{};
    c.companion_enabled = k.enabled;
    c.sensing = true;
    c.activity_shared = frame;
    c.perch.resting_position = sensing::Point{900.0, 600.0};
    (void)take_pet_frame(*frame);
    const auto before = generation();
    const auto first = handle_rail_drag(c, {300.0, 400.0}, now(), clock);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->lifted);
    EXPECT_EQ(generation(), before + 1);
    EXPECT_EQ(take_pet_frame(*frame).interrupt_reason, k.enabled ? std::optional(InterruptReason::drag) : std::nullopt);
    EXPECT_EQ(c.sensing, !k.enabled) << "only a wake clears the sensing";
    const auto step = handle_rail_drag(c, {320.0, 400.0}, now(), clock);
    ASSERT_TRUE(step);
    EXPECT_FALSE(step->lifted);
    EXPECT_EQ(generation(), before + 2);
    EXPECT_FALSE(take_pet_frame(*frame).interrupt_reason);
  }
}

TEST_F(PetDragTransitions, a_drop_ends_the_drag_for_the_page_and_wakes_only_a_drop_without_a_drag) {
  (void)handle_rail_drag(c, {300.0, 400.0}, now(), clock);
  (void)take_pet_frame(*frame);
  const auto before = generation();
  const auto landing = handle_pet_drop(c, {320.0, 410.0}, now(), clock);
  EXPECT_FALSE(landing.landed_on_rim);
  EXPECT_EQ(generation(), before + 1);
  PetFrame f = take_pet_frame(*frame);
  EXPECT_TRUE(f.drag_ended);
  EXPECT_FALSE(f.interrupt_reason) << "a drag was under way: no wake";

  const auto again = generation();
  (void)handle_pet_drop(c, {320.0, 410.0}, now(), clock);
  f = take_pet_frame(*frame);
  EXPECT_EQ(f.interrupt_reason, InterruptReason::drag) << "a drop without a drag wakes the companion";
  EXPECT_EQ(generation(), again + 2);
  EXPECT_TRUE(f.drag_ended);
}

TEST_F(PetDragTransitions, a_drop_back_on_the_rim_perches_and_tells_the_page_without_a_wake) {
  perch_on_box();
  (void)handle_rail_drag(c, {900.0, 900.0}, now(), clock);  // far away: lifted
  (void)take_pet_frame(*frame);
  const auto landing = handle_pet_drop(c, {150.0, 300.0}, now(), clock);
  EXPECT_TRUE(landing.landed_on_rim);
  EXPECT_TRUE(c.perch.perched());
  const PetFrame f = take_pet_frame(*frame);
  EXPECT_TRUE(f.activity_tick);
  EXPECT_TRUE(f.drag_ended);
  EXPECT_FALSE(f.interrupt_reason);
}

}  // namespace pemo::companion::drag_transitions_test

#include "companion/loop_pointer_pass.hpp"

#include <cmath>
#include <optional>

#include "companion/companion_activity_shared.hpp"
#include "companion/loop_probes.hpp"
#include "companion/pet_drag_transitions.hpp"
#include "companion/pet_hit_zones.hpp"
#include "companion/pet_transitions.hpp"
#include "perch/perch_operations.hpp"
#include "perch/typing_burst.hpp"

namespace pemo::companion {

namespace {

// What the pointer half knows of the pet on this pass.
struct PointerScene {
  LoopPointer pointer;
  sensing::Point origin;
  bool bubble_shown = false;
};

bool press_in_progress(const CompanionLoopState& state) { return state.gesture_state.press_at.has_value(); }

// Physical presses end an injected burst; injected ones (a tool typing for the user) may start one,
// unless the optimizer is the one typing.
void take_action_counters(LoopPass& pass, CompanionLoopContext& ctx) {
  const std::uint32_t physical = ctx.raw_input.counters().physical_actions.exchange(0);
  const std::uint32_t injected = ctx.raw_input.counters().injected_inputs.exchange(0);
  if (physical == 0 && injected == 0) return;
  const bool optimizer_typing = magic_busy(ctx);
  std::optional<bool> burst;
  ctx.controller.write_or_skip([&](CompanionController& c) {
    if (physical > 0) {
      c.perch.burst_window_start.reset();
      c.perch.burst_count = 0;
      c.perch.burst_until.reset();
      burst = false;
    } else if (!optimizer_typing) {
      burst = perch::detect_typing_burst(c.perch, injected, pass.tick_now);
    }
  });
  if (burst) ctx.focus_probe.note_injected_burst(*burst);
}

std::optional<sensing::Point> pet_origin(const LoopPass& pass, CompanionLoopContext& ctx) {
  if (auto known = ctx.shell.pet_position()) return known;
  return pass.perch_position;
}

bool bubble_shown(CompanionLoopContext& ctx) {
  const auto phase = ctx.magic.phase();
  return phase && shows_magic_bubble(*phase);
}

// The window lets clicks through only while the pointer rests over a transparent part of it.
void update_click_through(CompanionLoopState& state, const LoopPass& pass, const PointerScene& scene,
                          CompanionLoopContext& ctx) {
  state.pointer_solid = state.drag_in_progress || press_in_progress(state) ||
                        pet_point_solid(scene.pointer.x - scene.origin.x, scene.pointer.y - scene.origin.y,
                                        pass.perched, scene.bubble_shown);
  const auto wanted = static_cast<std::uint8_t>(state.pointer_solid ? 0 : 1);
  if (wanted == state.click_through_state) return;
  state.click_through_state = wanted;
  queue_pet_click_through(ctx.frame, wanted == 1);
}

PetGesture classify(CompanionLoopState& state, const LoopPass& pass, const PointerScene& scene,
                    CompanionLoopContext& ctx) {
  const PetPointer pointer{scene.pointer.x, scene.pointer.y, scene.pointer.left_down, scene.pointer.right_down,
                           scene.pointer.alt_down};
  const PetScene pet{scene.origin.x,        scene.origin.y,
                     pass.perched,          state.drag_in_progress && !press_in_progress(state),
                     ctx.shell.pet_shown(), scene.bubble_shown};
  const PetWindowQueries queries{
      [&ctx](double x, double y) { return ctx.shell.point_in_optimizer_rect(x, y); },
      [&ctx](double x, double y) { return ctx.shell.is_pet_unobscured(x, y); },
  };
  return classify_pet_pointer(state.gesture_state, pass.tick_now, pointer, pet, queries);
}

// A physical press over a transparent part, released soon and near where it began, went through
// the window into the application below: the perch looks there again, several times.
void track_transparent_click(CompanionLoopState& state, const LoopPass& pass, const LoopPointer& pointer,
                             CompanionLoopContext& ctx) {
  if (pointer.left_down) {
    if (state.transparent_press) {
      auto& press = *state.transparent_press;
      press.max_distance = std::max(press.max_distance, std::hypot(pointer.x - press.x, pointer.y - press.y));
    } else if (pointer.left_down_physical) {
      state.transparent_press = TransparentPress{pass.tick_now, pointer.x, pointer.y, 0.0};
    }
    return;
  }
  const auto press = std::exchange(state.transparent_press, std::nullopt);
  if (!press || press->max_distance > kThroughClickSlack ||
      elapsed_since(pass.tick_now, press->started_at) > kThroughClickLimit) {
    return;
  }
  ctx.controller.write_or_skip([&](CompanionController& c) {
    perch::track_pointer_over_perch(c.perch, {press->x, press->y}, pass.tick_now);
  });
  state.reprobe = ReprobeSchedule{pass.tick_now, 0};
}

// The pointer rests or presses on the perched character: it stays where it is a while longer.
void hold_perch(const LoopPass& pass, CompanionLoopContext& ctx) {
  ctx.controller.write_or_skip([&](CompanionController& c) {
    auto& perch = c.perch;
    if (!perch.perched() || perch.dragging) return;
    perch.target_missing_since.reset();
    perch.anchor_at = pass.tick_now;
    const Instant keep = pass.tick_now + kPressKeep;
    if (!perch.keep_until || *perch.keep_until < keep) perch.keep_until = keep;
  });
}

// A press on the character: the perch settles, the sensor peeks while perched.
void settle_for_press(const LoopPass& pass, CompanionLoopContext& ctx) {
  ctx.controller.write_or_skip([&](CompanionController& c) {
    perch::settle_perch(c.perch, pass.tick_now);
    sync_sensor_peeking(c, ctx.clock);
    queue_activity_tick(c, ctx.clock);
  });
}

void drag_step(CompanionLoopState& state, const LoopPass& pass, const PetGesture& gesture, CompanionLoopContext& ctx) {
  ctx.shell.mark_pet_drag_ended(pass.tick_now);
  perch::RailDragStep step{gesture.x, gesture.y, false, false, false};
  ctx.controller.write_or_skip([&](CompanionController& c) {
    if (auto answer = handle_rail_drag(c, {gesture.x, gesture.y}, pass.tick_now, ctx.clock)) step = *answer;
  });
  const auto motion = track_pet_drag_motion(state.drag_motion_state, pass.tick_now, step.x, step.y, step.rail_sliding);
  if (step.lifted) {
    send_interaction_cue(ctx, audio::CueId::pet_lift);
  } else if (step.rail_slide_started) {
    send_interaction_cue(ctx, audio::CueId::bubble_pop);
  }
  queue_pet_move(ctx.frame, step.x, step.y, motion);
  state.drag_in_progress = true;
}

void drop(CompanionLoopState& state, const LoopPass& pass, const PetGesture& gesture, CompanionLoopContext& ctx) {
  ctx.shell.mark_pet_drag_ended(pass.tick_now);
  perch::DragLanding landing{gesture.x, gesture.y, false};
  std::optional<RimRatios> ratios;
  ctx.controller.write_or_skip([&](CompanionController& c) {
    landing = handle_pet_drop(c, {gesture.x, gesture.y}, pass.tick_now, ctx.clock);
    if (landing.landed_on_rim) ratios = c.perch.preferred_rim_ratios;
  });
  if (ratios) ctx.shell.schedule_rim_ratios_save(std::move(*ratios));
  std::optional<companion::PetDragMotion> motion;
  if (state.drag_motion_state.active) {
    motion = companion::PetDragMotion{"landed", state.drag_motion_state.vx, state.drag_motion_state.vy,
                                      landing.landed_on_rim};
    state.drag_motion_state = PetDragTracker{};
    send_interaction_cue(ctx, audio::CueId::pet_land);
  }
  queue_pet_move(ctx.frame, landing.x, landing.y, motion);
  state.drag_in_progress = false;
}

void dispatch_gesture(CompanionLoopState& state, const LoopPass& pass, const PetGesture& gesture,
                      CompanionLoopContext& ctx) {
  switch (gesture.code) {
    case PetGestureCode::none:
      return;
    case PetGestureCode::hold:
      hold_perch(pass, ctx);
      return;
    case PetGestureCode::press:
      ctx.shell.remember_focus_return_target();
      settle_for_press(pass, ctx);
      if (state.click_through_state != 0) {
        state.click_through_state = 0;
        queue_pet_click_through_off(ctx.frame);
      }
      return;
    case PetGestureCode::drag:
      drag_step(state, pass, gesture, ctx);
      return;
    case PetGestureCode::drop:
      drop(state, pass, gesture, ctx);
      return;
    case PetGestureCode::body_click:
      settle_for_press(pass, ctx);
      queue_optimizer_toggle_from_pet(ctx.frame);
      return;
    case PetGestureCode::bubble_click:
      hold_perch(pass, ctx);
      queue_magic_bubble_tap(ctx.frame);
      return;
    case PetGestureCode::pat:
      hold_perch(pass, ctx);
      queue_pet_pat(ctx.frame, static_cast<std::uint8_t>(gesture.zone));
      return;
    case PetGestureCode::long_press:
      hold_perch(pass, ctx);
      queue_pet_quick_menu(ctx.frame);
      return;
  }
}

void follow_pointer_with_eyes(CompanionLoopState& state, LoopPass& pass, const PointerScene& scene,
                              CompanionLoopContext& ctx) {
  pass.gaze = GazeInputs{
      scene.pointer.x, scene.pointer.y,       scene.origin.x,  scene.origin.y,
      pass.perched,    ctx.shell.pet_shown(), magic_busy(ctx), state.drag_in_progress || press_in_progress(state)};
  follow_with_eyes(state, pass.tick_now, *pass.gaze, ctx);
}

void pointer_steps(CompanionLoopState& state, LoopPass& pass, CompanionLoopContext& ctx) {
  const auto pointer = ctx.shell.read_pointer_state();
  const auto origin = pointer ? pet_origin(pass, ctx) : std::nullopt;
  if (!pointer || !origin) return;
  const PointerScene scene{*pointer, *origin, bubble_shown(ctx)};
  update_click_through(state, pass, scene, ctx);
  const PetGesture gesture = classify(state, pass, scene, ctx);
  if (gesture.code == PetGestureCode::none && !state.pointer_solid) {
    track_transparent_click(state, pass, scene.pointer, ctx);
  } else {
    state.transparent_press.reset();
    dispatch_gesture(state, pass, gesture, ctx);
  }
  follow_pointer_with_eyes(state, pass, scene, ctx);
}

// The left button came up during a drag without a drop seen: the pet is put down where its window is.
void recover_stale_drag(const CompanionLoopState& state, const LoopPass& pass, CompanionLoopContext& ctx) {
  if (!state.drag_in_progress || press_in_progress(state) || ctx.shell.left_button_down()) return;
  const auto at = ctx.shell.pet_window_logical_position();
  auto c = ctx.controller.lock();
  fail_if_poisoned(ctx.controller);
  if (pass.generation_unchanged() && c->perch.dragging) apply_user_pet_drag(*c, at, ctx.clock);
}

void advance_reprobe_schedule(CompanionLoopState& state, LoopPass& pass) {
  pass.reprobe_now = false;
  if (pass.perched) state.reprobe.reset();
  if (!state.reprobe) return;
  auto& schedule = *state.reprobe;
  if (elapsed_since(pass.tick_now, schedule.started_at) < kReprobeDelays[schedule.step]) return;
  pass.reprobe_now = true;
  if (++schedule.step == kReprobeDelays.size()) state.reprobe.reset();
}

// During a rim slide with nothing else in front, the slide becomes a free drag.
void check_rail_slide(const LoopPass& pass, CompanionLoopContext& ctx) {
  const bool sliding = ctx.controller.read_or(false, [](const CompanionController& c) { return c.perch.rail_sliding; });
  if (!sliding) return;
  const auto capture = probe_foreground_window(ctx, probe_of(pass), ctx.clock.monotonic_ns() + kRailSlideProbeDeadline);
  if (!capture || (capture->snapshot && !capture->own_in_front)) return;
  ctx.controller.write_or_skip([&](CompanionController& c) {
    if (!perch::drop_perch_when_user_placed(c.perch)) return;
    if (c.companion_enabled) wake_companion(c, InterruptReason::drag, ctx.clock);
    sync_sensor_peeking(c, ctx.clock);
  });
}

void decide_busy_check(const CompanionLoopState& state, LoopPass& pass, CompanionLoopContext& ctx) {
  pass.busy.reset();
  if (state.drag_in_progress) {
    if (pass.slow_pass) check_rail_slide(pass, ctx);
    return;
  }
  if (!pass.companion_enabled || pass.resumed) return;
  if (pass.slow_pass || pass.reprobe_now) {
    pass.busy = ctx.shell.check_pet_overlay_busy(true);
  } else if (pass.sensor_engaged && pass.key_poll_due) {
    pass.busy = ctx.shell.check_pet_overlay_busy(false);
  }
}

}  // namespace

void follow_with_eyes(CompanionLoopState& state, Instant now, const GazeInputs& in, CompanionLoopContext& ctx) {
  const auto seen = track_pet_gaze_and_dizzy(state.gaze_state, now, in);
  if (seen.dizzy) send_interaction_cue(ctx, audio::CueId::pet_dizzy);
  if (seen.dizzy || seen.gaze) queue_pet_gaze(ctx.frame, seen.gaze, seen.dizzy);
}

bool pet_point_solid(double dx, double dy, bool perched, bool bubble_shown) {
  const bool outside = dx < 0.0 || dx > sensing::kPetWidth || dy < 0.0 || dy > sensing::kPetHeight;
  return outside || hit_test_pet(dx, dy, perched, bubble_shown).hit;
}

void run_pointer_half(CompanionLoopState& state, LoopPass& pass, CompanionLoopContext& ctx) {
  take_action_counters(pass, ctx);
  pointer_steps(state, pass, ctx);
  recover_stale_drag(state, pass, ctx);
  advance_reprobe_schedule(state, pass);
  decide_busy_check(state, pass, ctx);
}

}  // namespace pemo::companion

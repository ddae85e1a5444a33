// The hand-over between the companion's background code and the main thread: the pending pet
// frame, what each writer may put into it, and the single-permit wake-up of the pump that applies
// it. Writers never touch a window; between two applications their writes coalesce, the newest
// value winning except where a merge rule below says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "companion/pet_frame_notify.hpp"
#include "companion/pet_payloads.hpp"
#include "core/clock.hpp"
#include "magic/magic_state_view.hpp"
#include "sensing/activity_sample.hpp"
#include "sensing/key_strike_event.hpp"
#include "sensing/perch_state.hpp"
#include "sensing/probe_scope.hpp"

namespace pemo::companion {

// Why the pet page should drop what it plays.
enum class InterruptReason : std::uint8_t { focus, drag, disabled };

inline constexpr std::array<std::string_view, 3> kInterruptReasonNames = {"focus", "drag", "disabled"};

inline std::span<const std::string_view> enum_names(std::type_identity<InterruptReason>) {
  return kInterruptReasonNames;
}

[[nodiscard]] std::string_view interrupt_reason_name(InterruptReason reason);

// A move that follows a drag only while nobody has started anything newer: every sensing reset
// and every step of a user drag bumps the shared generation, and a stale follow moves nothing.
struct DragFollow {
  sensing::Generation generation_handle;
  std::uint64_t generation = 0;
  double x = 0.0;
  double y = 0.0;

  [[nodiscard]] bool still_current() const;
};

inline constexpr std::uint8_t kNoPatZone = 255;

// Everything the main thread is asked to do for the pet at its next application. Empty is the value
// after creation and after every take.
struct PetFrame {
  std::optional<sensing::Point> position;  // logical top-left of the pet window
  std::optional<companion::PetGaze> gaze;
  std::optional<magic::MagicStateView> magic_state;
  std::optional<companion::ActivityTick> activity_tick;
  std::optional<companion::PetDragMotion> drag_motion;
  std::optional<companion::CompanionSampleEvent> sample;
  std::optional<sensing::KeyStrikeEvent> key_strike;
  std::optional<InterruptReason> interrupt_reason;
  std::optional<DragFollow> drag_follow;
  std::optional<companion::PetStroll> stroll;
  bool drag_ended = false;
  bool dizzy = false;
  bool toggle_optimizer = false;
  bool magic_bubble_tap = false;
  bool quick_menu = false;
  std::optional<bool> click_through;
  std::uint8_t pat_zone = kNoPatZone;  // 0 head, 1 cheek, 2 tail
};

struct CompanionActivityShared {
  PetFrameNotify notify;
  std::mutex mutex;  // guards `frame`; held only while fields are copied
  PetFrame frame;
};

// Changes the pending frame under its lock, then wakes the pump.
template <class Change>
void update_pet_frame(CompanionActivityShared& shared, Change&& change) {
  {
    const std::lock_guard lock(shared.mutex);
    std::forward<Change>(change)(shared.frame);
  }
  shared.notify.wake();
}

void queue_pet_click_through(CompanionActivityShared& shared, bool on);
void queue_pet_click_through_off(CompanionActivityShared& shared);
// A given motion replaces the pending one; without one the pending motion stays.
void queue_pet_move(CompanionActivityShared& shared, double x, double y,
                    std::optional<companion::PetDragMotion> motion);
void queue_magic_bubble_tap(CompanionActivityShared& shared);
void queue_optimizer_toggle_from_pet(CompanionActivityShared& shared);
void queue_pet_stroll(CompanionActivityShared& shared, companion::PetStroll stroll);
void queue_pet_drag_follow(CompanionActivityShared& shared, DragFollow follow);
void queue_pet_pat(CompanionActivityShared& shared, std::uint8_t zone);
void queue_pet_quick_menu(CompanionActivityShared& shared);
// A given gaze replaces the pending one; a dizzy spell stays pending until applied.
void queue_pet_gaze(CompanionActivityShared& shared, std::optional<companion::PetGaze> gaze, bool dizzy);
void queue_magic_state_view(CompanionActivityShared& shared, magic::MagicStateView view);
void queue_key_strike(CompanionActivityShared& shared, sensing::KeyStrikeEvent strike, std::uint64_t observed_at_ms);
// The newest sample wins, but an enabled one keeps a pending target change; a disabled sample
// without a strike drops a pending strike; an absent tick leaves the pending one.
void queue_companion_sample(CompanionActivityShared& shared, companion::CompanionSample sample,
                            std::optional<sensing::KeyStrikeEvent> strike, std::optional<sensing::ActivitySample> tick,
                            std::uint64_t observed_at_ms);
// Whatever the page was about to hear of typing is void: the sample, strike and follow go, the
// tick becomes an all-zero idle one stamped now, and the reason goes out.
void queue_companion_interrupt(CompanionActivityShared& shared, InterruptReason reason, const core::Clock& clock);
void queue_pet_drag_ended(CompanionActivityShared& shared);
// Answers the whole pending frame and leaves it empty; wakes nobody.
[[nodiscard]] PetFrame take_pet_frame(CompanionActivityShared& shared);

}  // namespace pemo::companion

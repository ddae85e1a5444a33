// The hand-over between the companion loop and the main-thread pump: the pending pet frame and
// its wake-up. Its own lock is held only to copy the frame in or out.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "sensing/activity_sample.hpp"

namespace pemo::companion {

// A reason the pet page should drop what it plays ("drag", "focus", "disabled"), stamped with the
// wall-clock time.
struct CompanionInterrupt {
  std::string reason;
  std::uint64_t at_ms = 0;
};

struct TimedActivitySample {
  sensing::ActivitySample sample;
  std::uint64_t observed_at_ms = 0;
};

struct PetFrame {
  bool drag_ended = false;
  std::optional<CompanionInterrupt> interrupt;
  std::optional<TimedActivitySample> activity_tick;
};

struct CompanionActivityShared {
  std::mutex mutex;
  PetFrame pending;
  bool wake = false;
  std::condition_variable wake_cv;
};

}  // namespace pemo::companion

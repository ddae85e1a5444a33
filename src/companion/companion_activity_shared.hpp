// The hand-over between the companion loop and the main-thread pump: the pending pet frame and
// its wake-up. Its own lock is held only to copy the frame in or out.
#pragma once

#include <condition_variable>
#include <mutex>

namespace pemo::companion {

struct PetFrame {
  bool drag_ended = false;
};

struct CompanionActivityShared {
  std::mutex mutex;
  PetFrame pending;
  bool wake = false;
  std::condition_variable wake_cv;
};

}  // namespace pemo::companion

#include "companion/pet_frame_notify.hpp"

#include <utility>

namespace pemo::companion {

bool PetFrameNotify::take_permit_locked() {
  if (!consumer_ || running_ || !permit_) return false;
  permit_ = false;
  running_ = true;
  return true;
}

void PetFrameNotify::start_if_permitted() {
  std::function<void()> consumer;
  {
    const std::lock_guard lock(mutex_);
    if (!take_permit_locked()) return;
    consumer = consumer_;
  }
  consumer();
}

void PetFrameNotify::wake() {
  {
    const std::lock_guard lock(mutex_);
    permit_ = true;
  }
  start_if_permitted();
}

void PetFrameNotify::attach(std::function<void()> consumer) {
  {
    const std::lock_guard lock(mutex_);
    consumer_ = std::move(consumer);
  }
  start_if_permitted();
}

void PetFrameNotify::finished() {
  {
    const std::lock_guard lock(mutex_);
    running_ = false;
  }
  start_if_permitted();
}

}  // namespace pemo::companion

#include "core/quit_request.hpp"

#include <utility>

namespace pemo::core {

void QuitRequest::request() {
  const std::lock_guard lock(mutex_);
  if (requested_) return;
  requested_ = true;
  if (on_quit_) on_quit_();
}

bool QuitRequest::requested() const {
  const std::lock_guard lock(mutex_);
  return requested_;
}

void QuitRequest::on_request(std::function<void()> on_quit) {
  const std::lock_guard lock(mutex_);
  on_quit_ = std::move(on_quit);
  if (requested_ && on_quit_) on_quit_();
}

}  // namespace pemo::core

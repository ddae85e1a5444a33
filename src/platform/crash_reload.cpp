#include "platform/crash_reload.hpp"

namespace pemo::platform {

std::optional<std::chrono::milliseconds> CrashReload::on_ended(std::int64_t now_ms) {
  constexpr std::int64_t kMinuteMs = 60'000;
  while (!reloads_.empty() && now_ms - reloads_.front() >= kMinuteMs) reloads_.pop_front();
  if (stopped_ || reloads_.size() >= kReloadsPerMinute) {
    stopped_ = true;
    return std::nullopt;
  }
  const auto pause = kFirstPause * (1 << reloads_.size());
  reloads_.push_back(now_ms);
  return pause;
}

}  // namespace pemo::platform

// When a page's web process ends unexpectedly: it is reloaded after a pause that doubles with each
// reload of the last minute (0.5 s, 1 s, 2 s), at most three times in any minute; one more end within
// that minute stops the page for good, instead of reloading it at once, forever.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace pemo::platform {

class CrashReload {
 public:
  static constexpr int kReloadsPerMinute = 3;
  static constexpr std::chrono::milliseconds kFirstPause{500};

  // At `now_ms` (a monotonic clock) the process ended: the pause before reloading, or none when the
  // page is to stay stopped.
  [[nodiscard]] std::optional<std::chrono::milliseconds> on_ended(std::int64_t now_ms);
  [[nodiscard]] bool stopped() const { return stopped_; }

 private:
  std::deque<std::int64_t> reloads_;
  bool stopped_ = false;
};

}  // namespace pemo::platform

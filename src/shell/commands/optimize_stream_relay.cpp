#include "shell/commands/optimize_stream_relay.hpp"

#include <deque>
#include <mutex>
#include <utility>

#include "core/json_record.hpp"
#include "ipc/events.hpp"

namespace pemo::shell::commands {

// The events given and not yet delivered, oldest first. Each was posted with one delivery, which
// takes the oldest when the main thread runs it, so only the newest can still grow.
struct OptimizeStreamRelay::Waiting {
  std::mutex mutex;
  std::deque<prompt::OptimizeStreamEvent> events;

  // True when the event needs a delivery of its own.
  bool add(const prompt::OptimizeStreamEvent& event) {
    const std::lock_guard lock(mutex);
    if (!events.empty() && prompt::merge_optimize_stream_events(events.back(), event)) return false;
    events.push_back(event);
    return true;
  }

  // The newest, whose delivery could not be posted: it goes, as a failed emit's event would.
  void drop_newest() {
    const std::lock_guard lock(mutex);
    events.pop_back();
  }

  std::string take_oldest_json() {
    prompt::OptimizeStreamEvent oldest;
    {
      const std::lock_guard lock(mutex);
      oldest = std::move(events.front());
      events.pop_front();
    }
    return core::json::to_json(oldest);
  }
};

OptimizeStreamRelay::OptimizeStreamRelay(platform::Host& host) : host_(host), waiting_(std::make_shared<Waiting>()) {}

void OptimizeStreamRelay::give(const prompt::OptimizeStreamEvent& event) {
  if (!waiting_->add(event)) return;
  // Posted outside the lock: a host may run the delivery at once on this thread.
  const auto posted =
      host_.emit_drawn(ipc::event::kOptimizeStream, [waiting = waiting_] { return waiting->take_oldest_json(); });
  if (!posted) waiting_->drop_newest();
}

}  // namespace pemo::shell::commands

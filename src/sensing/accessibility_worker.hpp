// The accessibility worker: the one thread ("pemo-win-uia") that talks to the accessibility
// service. Callers send requests over a 16-slot channel and wait a bounded time on a one-slot
// reply; an answer that comes after the caller gave up is dropped and the worker goes on. The
// first request of any kind starts the thread. Without a thread or without an accessibility
// service every request answers the empty result or false at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "platform/accessibility.hpp"
#include "platform/desktop.hpp"
#include "sensing/focus_probe.hpp"

namespace pemo::sensing {

template <typename T>
struct ReplySlot {
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<T> value;
};

struct ProbeFocusRequest {
  FocusProbeRequest request;
  std::shared_ptr<ReplySlot<FocusProbeResult>> reply;
};
struct WakeAccessibilityRequest {
  std::uint32_t pid = 0;
};
struct SetFocusedValueRequest {
  std::string text;
  std::uint32_t pid = 0;
  std::shared_ptr<ReplySlot<bool>> reply;
};
using AccessibilityRequest = std::variant<ProbeFocusRequest, WakeAccessibilityRequest, SetFocusedValueRequest>;

class AccessibilityWorker final : public FocusProbe {
 public:
  static constexpr std::size_t kChannelSlots = 16;
  // Starts the thread; throws as std::thread does when it cannot.
  using Spawn = std::function<std::thread(std::function<void()>)>;

  AccessibilityWorker(platform::Accessibility& accessibility, const platform::Desktop& desktop, Spawn spawn = {});
  ~AccessibilityWorker() override;
  AccessibilityWorker(const AccessibilityWorker&) = delete;
  AccessibilityWorker& operator=(const AccessibilityWorker&) = delete;

  // True only when the write was answered true within `wait_ms`.
  [[nodiscard]] bool set_focused_value(std::uint32_t pid, std::string_view text, std::uint64_t wait_ms) override;
  // Sends the wake to the worker (starting it) when `pid` is at least 1; the service is told once.
  void wake_accessibility(std::uint32_t pid) override;
  // Sends the wake to the worker (starting it) for no application in particular.
  void wake_desktop_accessibility() override;
  // Read by the probes the worker runs from then on.
  void note_injected_burst(bool running) override;

  // For tests: threads started so far and requests waiting in the channel.
  [[nodiscard]] int threads_started() const;
  [[nodiscard]] std::size_t queued() const;

 protected:
  [[nodiscard]] FocusProbeResult answer(const FocusProbeRequest& request) override;

 private:
  // Starts the worker once; false when it could not be started.
  bool ensure_started();
  // Queues the request, blocking while the channel is full; false when the worker is not there.
  bool send(AccessibilityRequest request);
  void run();
  void serve(AccessibilityRequest& request);

  platform::Accessibility& accessibility_;
  const platform::Desktop& desktop_;
  Spawn spawn_;
  std::once_flag start_once_;
  bool running_ = false;                     // under mutex_
  bool connected_ = false;                   // the worker's own view, used on its thread only
  int threads_started_ = 0;                  // under mutex_
  std::atomic<bool> injected_burst_{false};  // set by the companion loop's thread

  mutable std::mutex mutex_;
  std::condition_variable not_empty_;
  std::condition_variable not_full_;
  std::deque<AccessibilityRequest> channel_;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace pemo::sensing

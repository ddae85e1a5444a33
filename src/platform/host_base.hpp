// HostBase: what every host does the same way above its primitives, once. Page calls are routed
// to the framework's own commands ("plugin:…", after the access-list hook) or to the program's;
// event names are checked; the refusals are worded alike on every host; handlers are read under
// a lock; `emit` posts to the main thread and never waits. The main-thread rules live here too,
// on one MainQueue: a post always queues, a closure runs inside the exception boundary, and once
// the main loop has stopped every post is refused and every wait released. A backend derives from
// it and gives the primitives (the pages' event delivery, window dragging, what wakes its loop).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/host.hpp"
#include "platform/main_queue.hpp"

namespace pemo::platform {

// Decides a page's call of a framework command from the window `label`; absent allows every one.
using FrameworkCommandCheck = std::function<Status(std::string_view key, std::string_view label)>;

inline constexpr std::string_view kInvalidEventName =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// The pages' own channel: the one event name a page may emit. Every other name is the back end's.
inline constexpr std::string_view kPageBusEvent = "pemo://bus";

// The largest message a page may send the host, refused before it is read: a bigger one would
// hold the main thread while it is copied and parsed.
inline constexpr std::size_t kMaxPageMessageBytes = 8 * 1024 * 1024;
inline constexpr std::string_view kPageMessageTooLarge = "the message is larger than 8 MiB and was not sent";

[[nodiscard]] std::string window_not_found_text(std::string_view label);
[[nodiscard]] std::string command_not_found_text(std::string_view command);
[[nodiscard]] bool valid_event_name(std::string_view name);
[[nodiscard]] std::string page_emit_refused_text(std::string_view event);

class HostBase : public Host {
 public:
  explicit HostBase(FrameworkCommandCheck check_framework_command = {}, MainQueue::Wake wake_main_loop = {});

  void set_handlers(HostHandlers handlers) final;
  // Hands the event to every page on the main thread, later; the caller does not wait.
  Status emit(std::string_view event, const std::string& payload_json) final;
  Status emit_drawn(std::string_view event, std::function<std::string()> draw) override;

  Status call_on_main(const std::function<void()>& fn) final;
  void post_to_main(std::function<void()> fn) final;
  [[nodiscard]] bool on_main_thread() const final { return main_queue_.on_main_thread(); }
  void close_main_queue() final { main_queue_.close(); }
  // Whether a page of window `label` has subscribed to the event (and not let it go again): a
  // ready page that has not is not sent it, since each delivery wakes its web process for nothing.
  [[nodiscard]] bool page_listens(std::string_view label, std::string_view event) const;

 protected:
  // One call from a page of window `label`, answered through `respond` exactly once.
  void route_page_call(const PageCall& call, const Responder& respond);
  // A copy of the handlers, taken under the lock.
  [[nodiscard]] HostHandlers handlers() const;
  [[nodiscard]] MainQueue& main_queue() const { return main_queue_; }
  // How long another thread's wait on the main thread may last while its closure is still queued
  // (by default until the loop runs it or ends).
  void set_main_wait_limit(std::chrono::milliseconds limit) { main_wait_limit_ms_.store(limit.count()); }
  [[nodiscard]] std::chrono::milliseconds main_wait_limit() const {
    return std::chrono::milliseconds(main_wait_limit_ms_.load());
  }

  // Primitives: deliver an event to every page (main thread); begin a user's drag of a window.
  virtual void emit_to_pages(std::string_view event, const std::string& payload_json) = 0;
  virtual Status start_dragging(std::string_view label) = 0;

 private:
  void framework_command(const PageCall& call, const Responder& respond);
  void count_listener(const std::string& label, const std::string& event, int change);

  FrameworkCommandCheck check_framework_command_;
  mutable std::mutex handlers_mutex_;
  HostHandlers handlers_;
  mutable MainQueue main_queue_;
  std::atomic<std::int64_t> main_wait_limit_ms_;
  // Per window label, how many subscriptions its pages hold to each event.
  mutable std::mutex listeners_mutex_;
  std::map<std::string, std::map<std::string, int, std::less<>>, std::less<>> listeners_;
};

}  // namespace pemo::platform

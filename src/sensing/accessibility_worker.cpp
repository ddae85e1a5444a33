#include "sensing/accessibility_worker.hpp"

#include <chrono>
#include <system_error>

#include "core/diagnostics.hpp"
#include "core/run_caught.hpp"
#include "core/thread_name.hpp"
#include "sensing/focused_input_probe.hpp"

namespace pemo::sensing {
namespace {

// Between requests the worker hands the service's events (focus changes) to the backend this often.
constexpr auto kEventServeInterval = std::chrono::milliseconds(50);

template <typename T>
void fulfil(ReplySlot<T>& slot, T value) {
  {
    const std::lock_guard lock(slot.mutex);
    slot.value = std::move(value);
  }
  slot.arrived.notify_one();
}

template <typename T>
std::optional<T> await(ReplySlot<T>& slot, std::uint64_t wait_ms) {
  std::unique_lock lock(slot.mutex);
  slot.arrived.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] { return slot.value.has_value(); });
  return std::move(slot.value);
}

std::thread start_thread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace

AccessibilityWorker::AccessibilityWorker(platform::Accessibility& accessibility, const platform::Desktop& desktop,
                                         Spawn spawn)
    : accessibility_(accessibility), desktop_(desktop), spawn_(spawn ? std::move(spawn) : Spawn(start_thread)) {}

AccessibilityWorker::~AccessibilityWorker() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  not_empty_.notify_all();
  not_full_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool AccessibilityWorker::ensure_started() {
  std::call_once(start_once_, [this] {
    try {
      thread_ = spawn_([this] { (void)core::run_caught("the accessibility worker", [this] { run(); }); });
      const std::lock_guard lock(mutex_);
      ++threads_started_;
      running_ = true;
    } catch (const std::system_error& e) {
      core::diagnostic("Accessibility",
                       std::string("the worker pemo-win-uia could not start (") + e.what() + "); probes answer empty");
    }
  });
  const std::lock_guard lock(mutex_);
  return running_;
}

bool AccessibilityWorker::send(AccessibilityRequest request) {
  if (!ensure_started()) return false;
  std::unique_lock lock(mutex_);
  not_full_.wait(lock, [&] { return closing_ || channel_.size() < kChannelSlots; });
  if (closing_) return false;
  channel_.push_back(std::move(request));
  lock.unlock();
  not_empty_.notify_one();
  return true;
}

FocusProbeResult AccessibilityWorker::answer(const FocusProbeRequest& request) {
  auto reply = std::make_shared<ReplySlot<FocusProbeResult>>();
  if (!send(ProbeFocusRequest{request, reply})) return {};
  return await(*reply, request.wait_ms).value_or(FocusProbeResult{});
}

bool AccessibilityWorker::set_focused_value(std::uint32_t pid, std::string_view text, std::uint64_t wait_ms) {
  auto reply = std::make_shared<ReplySlot<bool>>();
  if (!send(SetFocusedValueRequest{std::string(text), pid, reply})) return false;
  return await(*reply, wait_ms).value_or(false);
}

void AccessibilityWorker::wake_accessibility(std::uint32_t pid) {
  if (pid >= 1) (void)send(WakeAccessibilityRequest{pid});
}

void AccessibilityWorker::wake_desktop_accessibility() { (void)send(WakeAccessibilityRequest{0}); }

int AccessibilityWorker::threads_started() const {
  const std::lock_guard lock(mutex_);
  return threads_started_;
}

std::size_t AccessibilityWorker::queued() const {
  const std::lock_guard lock(mutex_);
  return channel_.size();
}

void AccessibilityWorker::run() {
  core::name_current_thread("pemo-win-uia");
  connected_ = accessibility_.connect();
  if (!connected_) core::diagnostic("Accessibility", "no accessibility bus; probes answer empty");
  for (;;) {
    std::unique_lock lock(mutex_);
    if (!not_empty_.wait_for(lock, kEventServeInterval, [&] { return closing_ || !channel_.empty(); })) {
      lock.unlock();
      if (connected_) accessibility_.serve_events();
      continue;
    }
    if (closing_) break;
    AccessibilityRequest request = std::move(channel_.front());
    channel_.pop_front();
    lock.unlock();
    not_full_.notify_one();
    if (connected_) accessibility_.serve_events();
    serve(request);
  }
  accessibility_.disconnect();
}

void AccessibilityWorker::note_injected_burst(bool running) { injected_burst_.store(running); }

void AccessibilityWorker::serve(AccessibilityRequest& request) {
  if (auto* probe = std::get_if<ProbeFocusRequest>(&request)) {
    fulfil(*probe->reply, connected_
                              ? probe_focused_input(accessibility_, desktop_, probe->request, injected_burst_.load())
                              : FocusProbeResult{});
  } else if (auto* write = std::get_if<SetFocusedValueRequest>(&request)) {
    fulfil(*write->reply, connected_ && set_focused_element_value(accessibility_, write->pid, write->text));
  } else if (connected_) {
    accessibility_.wake();
  }
}

}  // namespace pemo::sensing

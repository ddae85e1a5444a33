// Guarded<T>: the one lock of the program. A guard that is unwound by an exception marks the
// lock poisoned for the rest of the run; the data keeps whatever value it had. Each use picks its
// fallback: readers take a start value, writers skip, commands reject with kPoisonedLock.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace pemo::core {

inline constexpr std::string_view kPoisonedLock = "poisoned lock: another task failed inside";

template <class T>
class Guarded {
 public:
  class Guard {
   public:
    Guard(Guard&&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_at_entry_) owner_.poisoned_.store(true);
    }
    T& operator*() { return owner_.value_; }
    T* operator->() { return &owner_.value_; }

   private:
    friend class Guarded;
    Guard(Guarded& owner, bool for_change)
        : owner_(owner), lock_(owner.mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {
      owner.acquisitions_.fetch_add(1);
      if (for_change) owner.changes_.fetch_add(1);
    }
    Guarded& owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  // Locks unconditionally; check poisoned() before trusting the data.
  [[nodiscard]] Guard lock() { return Guard(*this, true); }

  // Reader: a copy of what `read` returns, or `fallback` when poisoned.
  template <class F, class R = std::invoke_result_t<F, const T&>>
  [[nodiscard]] R read_or(R fallback, F read) {
    Guard g(*this, false);
    if (poisoned()) return fallback;
    return read(*g);
  }

  // Writer: runs `change` under the lock; skipped when poisoned. Returns whether it ran.
  template <class F>
  bool write_or_skip(F change) {
    Guard g(*this, true);
    if (poisoned()) return false;
    change(*g);
    return true;
  }

  // Command: the result of `body`, or the poisoned-lock rejection text.
  template <class F, class R = std::invoke_result_t<F, T&>>
  [[nodiscard]] std::expected<R, std::string> with_or_reject(F body) {
    Guard g(*this, true);
    if (poisoned()) return std::unexpected(std::string(kPoisonedLock));
    if constexpr (std::is_void_v<R>) {
      body(*g);
      return {};
    } else {
      return body(*g);
    }
  }

  [[nodiscard]] bool poisoned() const { return poisoned_.load(); }

  // How often the lock was taken, and how often for a possible change (every use but a reader):
  // read without the lock, so a caller can tell that nothing touched the value since it last
  // looked without taking it.
  [[nodiscard]] std::uint64_t acquisitions() const { return acquisitions_.load(); }
  [[nodiscard]] std::uint64_t changes() const { return changes_.load(); }

  // Repair: `repair` puts the data back into a sound state and the lock is trusted again. Only a
  // caller that knows every part of the value it repairs may use it; if `repair` fails, the lock
  // stays poisoned.
  template <class F>
  void recover(F repair) {
    Guard g(*this, true);
    repair(*g);
    poisoned_.store(false);
  }

  // Test hook: as if a holder had failed.
  void poison_for_test() { poisoned_.store(true); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  std::atomic<std::uint64_t> acquisitions_{0};
  std::atomic<std::uint64_t> changes_{0};
  T value_{};
};

}  // namespace pemo::core

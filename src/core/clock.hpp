// Time as the logic sees it: monotonic and wall-clock milliseconds from an injected clock, so
// every timed rule can be stepped by a test. Nothing else reads the system clock.
#pragma once

#include <atomic>
#include <cstdint>

namespace pemo::core {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic nanoseconds since an arbitrary origin.
  [[nodiscard]] virtual std::uint64_t monotonic_ns() const = 0;
  // Milliseconds since the Unix epoch.
  [[nodiscard]] virtual std::uint64_t wall_ms() const = 0;

  [[nodiscard]] std::uint64_t monotonic_ms() const { return monotonic_ns() / 1'000'000U; }
};

class SystemClock final : public Clock {
 public:
  [[nodiscard]] std::uint64_t monotonic_ns() const override;
  [[nodiscard]] std::uint64_t wall_ms() const override;
};

// A clock that moves only when told to. Thread-safe reads.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::uint64_t start_ns = 1'000'000'000U, std::uint64_t wall_start_ms = 1'767'225'600'000U)
      : mono_ns_(start_ns), wall_ms_(wall_start_ms) {}
  [[nodiscard]] std::uint64_t monotonic_ns() const override { return mono_ns_.load(); }
  [[nodiscard]] std::uint64_t wall_ms() const override { return wall_ms_.load(); }
  void advance_ms(std::uint64_t ms) {
    mono_ns_.fetch_add(ms * 1'000'000U);
    wall_ms_.fetch_add(ms);
  }
  void advance_ns(std::uint64_t ns) { mono_ns_.fetch_add(ns); }
  void set_wall_ms(std::uint64_t ms) { wall_ms_.store(ms); }

 private:
  std::atomic<std::uint64_t> mono_ns_;
  std::atomic<std::uint64_t> wall_ms_;
};

}  // namespace pemo::core

// The scope a companion probe runs in: the generation it was started under and the instant after
// which its result is no longer wanted. Code deep inside a probe reads the calling thread's scope
// to give up early instead of sending a request nobody will use.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "sensing/input_sensor.hpp"

namespace pemo::sensing {

// A counter shared by everyone who can make a probe's result stale; bumping it does.
using Generation = std::shared_ptr<std::atomic<std::uint64_t>>;

struct ProbeScope {
  Generation generation;
  std::uint64_t value = 0;
  Instant deadline = 0;

  // The generation moved on, or `now` is not before the deadline.
  [[nodiscard]] bool expired(Instant now) const;
};

// The calling thread's scope; none outside a probe.
[[nodiscard]] const ProbeScope* current_probe_scope();

// Installs a scope for the life of this guard and puts back the one before it.
class ProbeScopeGuard {
 public:
  explicit ProbeScopeGuard(ProbeScope scope);
  ~ProbeScopeGuard();
  ProbeScopeGuard(const ProbeScopeGuard&) = delete;
  ProbeScopeGuard& operator=(const ProbeScopeGuard&) = delete;

 private:
  ProbeScope scope_;
  const ProbeScope* previous_;
};

// Runs `work` inside a scope and answers its result only when the scope still holds afterwards;
// none, without running the work, when it has expired already.
template <class Work>
auto run_probe(const ProbeScope& scope, const auto& clock, Work&& work) -> std::optional<decltype(work())> {
  if (scope.expired(clock.monotonic_ns())) return std::nullopt;
  std::optional<decltype(work())> result;
  {
    const ProbeScopeGuard guard(scope);
    result.emplace(work());
  }
  if (scope.expired(clock.monotonic_ns())) return std::nullopt;
  return result;
}

}  // namespace pemo::sensing

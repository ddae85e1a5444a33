// The in-place optimizer's run-time record, kept under one lock in the shared application state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace pemo::magic {

using Instant = std::uint64_t;  // monotonic nanoseconds, as core::Clock gives them

[[nodiscard]] constexpr Instant seconds_after(Instant at, std::uint64_t secs) { return at + secs * 1'000'000'000ULL; }
// Whole seconds from `since` to `now`; none when `now` came first.
[[nodiscard]] constexpr std::uint64_t whole_seconds_since(Instant now, Instant since) {
  return now > since ? (now - since) / 1'000'000'000ULL : 0;
}

enum class MagicPhase : std::uint8_t {
  idle,
  suggest_ready,
  awaiting_consent,
  casting,
  pasting_back,
  success_undoable,
  clipboard_fallback,
  failed_recover
};

// The application whose input box a cast or an offer is about.
struct MagicTarget {
  std::string app_name;
  std::optional<std::uint32_t> window;
  std::uint32_t pid = 0;
  bool operator==(const MagicTarget&) const = default;
};

struct IdlePhase {};
struct SuggestReadyPhase {
  MagicTarget target;
  Instant shown_at = 0;
  std::uint64_t fingerprint = 0;
};
struct AwaitingConsentPhase {
  std::optional<MagicTarget> target;
  Instant asked_at = 0;
};
struct CastingPhase {
  MagicTarget target;
  std::string role_title;
  Instant started_at = 0;
  std::uint64_t generation = 0;
};
struct PastingBackPhase {
  MagicTarget target;
  std::string role_title;
};
struct SuccessUndoablePhase {
  MagicTarget target;
  std::string role_title;
  Instant deadline = 0;
};
struct ClipboardFallbackPhase {
  std::string app_name;
  Instant deadline = 0;
};
struct FailedRecoverPhase {
  std::string message;  // the bubble text, in the language it was written in
  Instant deadline = 0;
};

// The alternatives in the order of MagicPhase.
using MagicPhaseState = std::variant<IdlePhase, SuggestReadyPhase, AwaitingConsentPhase, CastingPhase, PastingBackPhase,
                                     SuccessUndoablePhase, ClipboardFallbackPhase, FailedRecoverPhase>;

[[nodiscard]] inline MagicPhase phase_of(const MagicPhaseState& state) {
  return static_cast<MagicPhase>(state.index());
}

struct MagicUndoRecord {
  MagicTarget target;
  std::string original_text;  // as captured, untrimmed
};

// The watched input box of the idle suggestion.
struct TrackedInput {
  std::uint32_t pid = 0;
  std::optional<std::uint32_t> window;
  bool operator==(const TrackedInput&) const = default;
};

struct SuggestionTracker {
  std::optional<TrackedInput> target;
  std::optional<std::uint64_t> fingerprint;
  std::optional<Instant> steady_since;
  bool armed = false;
  std::unordered_set<std::uint64_t> suggested_fingerprints;
};

struct MagicRuntime {
  MagicPhaseState phase;
  std::optional<MagicUndoRecord> undo;
  SuggestionTracker tracker;
  std::unordered_map<std::string, std::uint8_t> dismissal_counts;
  std::unordered_map<std::string, Instant> muted_until;

  [[nodiscard]] MagicPhase phase_name() const { return phase_of(phase); }
};

[[nodiscard]] inline MagicRuntime new_magic_runtime() { return {}; }

}  // namespace pemo::magic

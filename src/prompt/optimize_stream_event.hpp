// One event of an optimize run, the payload of `pemo://optimize-stream`. The first five keys are
// always written (absent texts as null); the triage and audit keys are left out when absent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json_record.hpp"

namespace pemo::prompt {

struct OptimizeStreamEvent {
  std::string delta;
  bool done = false;
  std::optional<std::string> error;
  std::optional<std::string> matchedRoleId;
  std::optional<std::string> matchedRoleTitle;
  std::optional<bool> triageTriggered;
  std::optional<std::string> triageIntent;
  std::optional<std::string> triageAmbiguities;
  std::optional<std::vector<std::string>> missingHardTokens;
  friend bool operator==(const OptimizeStreamEvent&, const OptimizeStreamEvent&) = default;
};

const core::json::RecordFields<OptimizeStreamEvent>& describe(std::type_identity<OptimizeStreamEvent>);

// Joins `next` into `waiting`, the event given just before it, when one event can say what the
// two said in turn: `next` is a plain chunk (a delta and nothing else) and `waiting` is not the
// final event. False, and nothing changed, otherwise.
[[nodiscard]] bool merge_optimize_stream_events(OptimizeStreamEvent& waiting, const OptimizeStreamEvent& next);

}  // namespace pemo::prompt

// One event of an optimize run, the payload of `pemo://optimize-stream`. The first five keys are
// always written (absent texts as null); the triage and audit keys are left out when absent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json_read.hpp"
#include "core/json_write.hpp"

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

void write_optimize_stream_event(core::json::Writer& w, const OptimizeStreamEvent& event);
// The compact payload text.
[[nodiscard]] std::string optimize_stream_event_json(const OptimizeStreamEvent& event);
[[nodiscard]] core::json::Read<OptimizeStreamEvent> read_optimize_stream_event(const core::json::Value& v);

}  // namespace pemo::prompt

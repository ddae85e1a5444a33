// The perch as the settings page shows it.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "core/json_record.hpp"
#include "sensing/perch_state.hpp"

namespace pemo::perch {

struct PerchStatus {
  bool auto_perch_enabled = true;
  bool accessibility_trusted = false;
  bool currently_perched = false;
  std::optional<std::string> target_app;     // null when not perched
  std::optional<std::string> target_source;  // null when not perched
  friend bool operator==(const PerchStatus&, const PerchStatus&) = default;
};

inline const core::json::RecordFields<PerchStatus>& describe(std::type_identity<PerchStatus>) {
  using R = PerchStatus;
  namespace json = core::json;
  static const json::RecordFields<R> fields{
      "PerchStatus",
      {json::field("autoPerchEnabled", &R::auto_perch_enabled),
       json::field("accessibilityTrusted", &R::accessibility_trusted),
       json::field("currentlyPerched", &R::currently_perched), json::field("targetApp", &R::target_app),
       json::field("targetSource", &R::target_source)}};
  return fields;
}

[[nodiscard]] PerchStatus build_perch_status(const sensing::PerchState& s, bool trusted);
// Compact, keys in the record's order, the two texts null when absent.
[[nodiscard]] std::string serialize_perch_status(const PerchStatus& status);

}  // namespace pemo::perch

#include "sensing/perch_status.hpp"

namespace pemo::sensing {

PerchStatus build_perch_status(const PerchState& s, bool trusted) {
  PerchStatus status{s.auto_perch_enabled, trusted, s.perched(), std::nullopt, std::nullopt};
  if (s.current_target) {
    status.target_app = s.current_target->app;
    status.target_source = s.current_target->source;
  }
  return status;
}

std::string serialize_perch_status(const PerchStatus& status) { return core::json::to_json(status); }

}  // namespace pemo::sensing

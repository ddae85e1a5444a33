#include "perch/perch_status.hpp"

namespace pemo::perch {

PerchStatus build_perch_status(const sensing::PerchState& s, bool trusted) {
  PerchStatus status{s.auto_perch_enabled, trusted, s.perched(), std::nullopt, std::nullopt};
  if (s.current_target) {
    status.target_app = s.current_target->app;
    status.target_source = s.current_target->source;
  }
  return status;
}

std::string serialize_perch_status(const PerchStatus& status) { return core::json::to_json(status); }

}  // namespace pemo::perch

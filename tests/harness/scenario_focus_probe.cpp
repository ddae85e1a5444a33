#include "harness/scenario_focus_probe.hpp"

namespace pemo::harness {

bool ScenarioFocusProbe::set_focused_value(std::uint32_t pid, std::string_view text, std::uint64_t wait_ms) {
  return follow_.load() && accessibility_.set_focused_value(pid, text, wait_ms);
}

void ScenarioFocusProbe::wake_accessibility(std::uint32_t pid) {
  if (follow_.load()) accessibility_.wake_accessibility(pid);
}

sensing::FocusProbeResult ScenarioFocusProbe::answer(const sensing::FocusProbeRequest& request) {
  return follow_.load() ? accessibility_.request_focus_probe(request) : standing_.request_focus_probe(request);
}

}  // namespace pemo::harness

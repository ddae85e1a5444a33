#include "sensing/focus_probe.hpp"

#include <cmath>

namespace pemo::sensing {

FocusProbeResult without_unusable_box(FocusProbeResult result) {
  if (!result.has_rect) return result;
  if (std::isfinite(result.left) && std::isfinite(result.top) && std::isfinite(result.right) &&
      std::isfinite(result.bottom)) {
    return result;
  }
  // A box that cannot be placed is no box: the answer keeps its password and popup verdicts and
  // otherwise reads as a probe that found nothing.
  result.has_rect = false;
  result.left = result.top = result.right = result.bottom = 0.0;
  result.input_found = false;
  result.has_confidence = false;
  result.confidence = 0;
  return result;
}

FocusProbeResult FocusProbe::request_focus_probe(const FocusProbeRequest& request) {
  return without_unusable_box(answer(request));
}

}  // namespace pemo::sensing

// One accessibility element judged as an input box: the rule that says whether an element is an
// editable input (or a password field), and the evaluation that climbs from the element the probe
// met to the input around it and grows its box onto the visible frame. Strings and rectangles come
// from other applications: any text and any rectangle are taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.hpp"
#include "sensing/input_candidates.hpp"
#include "sensing/perch_state.hpp"

namespace pemo::sensing {

struct ElementClassification {
  bool input = false;
  bool password = false;
  bool operator==(const ElementClassification&) const = default;
};

// What the evaluation of one element needs to know about the probe around it.
struct EvaluationContext {
  bool can_climb = true;
  std::int64_t window_height = 200;  // physical pixels, at least 200
  double container_width = 200.0;    // logical pixels
  double container_height = 200.0;
  CandidateOrigin origin = CandidateOrigin::focused_element;
  bool caret_plausible = false;
  std::optional<Point> hint;
  bool want_text = false;
  int climb_limit = 3;
  std::vector<platform::Monitor> monitors;  // for the logical box; empty: scale 1
};

// The class name split at white space, empty pieces dropped.
[[nodiscard]] std::vector<std::string> class_tokens(std::string_view class_name);
[[nodiscard]] bool is_popup_or_menu_element(const platform::ElementFacts& facts);
[[nodiscard]] std::uint8_t caret_evidence_level(const platform::AccessibleElement& element, bool caret_plausible);
[[nodiscard]] std::optional<std::string> read_element_text(const platform::AccessibleElement& element);
[[nodiscard]] ElementClassification classify_uia_element(const platform::AccessibleElement& element, bool can_climb);
[[nodiscard]] std::optional<InputCandidate> evaluate_uia_candidate(const platform::AccessibleElement& element,
                                                                   const EvaluationContext& context);
// The hint point lies within 36 px of the logical box.
[[nodiscard]] bool near_hint(const std::optional<Point>& hint, double left, double top, double right, double bottom);

}  // namespace pemo::sensing

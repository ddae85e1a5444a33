// The focused-input probe: asks the accessibility tree, the point under the hint or the pointer and
// the caret for the input box the user types in, and ranks what they found. Runs on the
// accessibility worker's thread only.
#pragma once

#include "platform/accessibility.hpp"
#include "platform/desktop.hpp"
#include "sensing/focus_probe.hpp"

namespace pemo::sensing {

// The request's pid, read as a signed value, restricts every source to that process when above 0;
// window 0 is the window in front. During an injected burst the pointer is not searched.
[[nodiscard]] FocusProbeResult probe_focused_input(platform::Accessibility& accessibility,
                                                   const platform::Desktop& desktop, const FocusProbeRequest& request,
                                                   bool injected_burst);

// The value write: only into the focused element of `pid` (any process when 0 or less) that is an
// editable, writable input and not a password field.
[[nodiscard]] bool set_focused_element_value(platform::Accessibility& accessibility, std::uint32_t pid,
                                             std::string_view text);

}  // namespace pemo::sensing

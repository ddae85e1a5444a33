// What the generator knows about each frame beyond its pixels, written for the checks: which
// thing she holds, how many sheet pixels it covers and where it is, and where her feet are.
// The checks read it to prove held things never blink out and the walk really steps.
#pragma once

#include <string>
#include <vector>

#include "pose.hpp"

namespace pemo::art {

struct ClipFrames {
  std::string_view clip;
  const std::vector<Pose>* poses = nullptr;
};

// The timeline as a JSON document: {"clips": {clip: [{"prop", "prop_pixels", "prop_at",
// "pen", "feet"}...]}}; "prop" is "notebook", "mug", "wand" or null.
[[nodiscard]] std::string prop_timeline(const std::vector<ClipFrames>& clips);

}  // namespace pemo::art

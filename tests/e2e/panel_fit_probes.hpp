// What the desktop check of the optimizer window's fit asks of its page and reads from its
// pixels: boxes wider than they show, horizontal scrollbars, content shifted sideways, and the
// window's outermost pixels against the desktop behind it.
#pragma once

#include <string>
#include <vector>

#include "e2e/smoke_checks.hpp"

namespace pemo::e2e {

// Page script (an async function body): the boxes of the page that are wider inside than they
// show, and those that draw a horizontal scrollbar, as a JSON list of "tag.class: inner/shown"
// texts; empty when everything fits.
extern const char* const kSidewaysOverflowScript;
// Page script: every box scrolled sideways, as a JSON list of "tag.class: scrollLeft" texts.
extern const char* const kShiftedSidewaysScript;

// Page script: the strips along the right edge of every box that scrolls up and down, where
// WebKit's overlay scrollbars come and go with the pointer, as a JSON list of [x, y, width, height]
// in window pixels.
extern const char* const kScrollbarStripsScript;

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// How many pixels of two captures of one size differ in any channel by more than `tolerance`,
// those inside `ignored` aside (every pixel counts when the sizes differ).
[[nodiscard]] int differing_pixels(const Screenshot& a, const Screenshot& b, int tolerance,
                                   const std::vector<PixelRect>& ignored = {});

// The pixels of a capture's ring `inset` pixels in from its edges that differ from `colour` by
// more than `tolerance` in a colour channel, and by how much at most.
struct RingDeparture {
  int pixels = 0;
  int most = 0;
};
[[nodiscard]] RingDeparture ring_departure(const Screenshot& shot, int inset, Rgba colour, int tolerance);

}  // namespace pemo::e2e

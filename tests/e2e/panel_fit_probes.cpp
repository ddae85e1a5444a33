#include "e2e/panel_fit_probes.hpp"

#include <algorithm>
#include <cstdlib>

namespace pemo::e2e {

// A text cut with an ellipsis on purpose is narrower than its text, not a box that scrolls.
const char* const kSidewaysOverflowScript = R"(
const name = (e) => e === document.scrollingElement ? 'document' : e.tagName.toLowerCase() + '.' + [...e.classList].join('.');
const clips = (e) => { const s = getComputedStyle(e); return s.overflowX !== 'visible' && s.textOverflow !== 'ellipsis'; };
const boxes = [document.scrollingElement, ...document.querySelectorAll('body, body *')]
  .filter((e) => e === document.scrollingElement || (e.getClientRects().length > 0 && clips(e)));
const found = [];
for (const e of boxes) {
  if (e.scrollWidth > e.clientWidth) found.push(name(e) + ': ' + e.scrollWidth + '/' + e.clientWidth);
  if (e === document.scrollingElement) continue;
  const s = getComputedStyle(e);
  const bar = e.offsetHeight - e.clientHeight - parseFloat(s.borderTopWidth) - parseFloat(s.borderBottomWidth);
  if (bar >= 1) found.push(name(e) + ': a horizontal scrollbar ' + bar + ' px high');
}
return found;)";

const char* const kShiftedSidewaysScript = R"(
return [document.scrollingElement, ...document.querySelectorAll('body *')]
  .filter((e) => e.scrollLeft !== 0)
  .map((e) => e.tagName.toLowerCase() + '.' + [...e.classList].join('.') + ': ' + e.scrollLeft);)";

const char* const kScrollbarStripsScript = R"(
const strip = 10;
return [...document.querySelectorAll('body *')]
  .filter((e) => ['auto', 'scroll'].includes(getComputedStyle(e).overflowY) && e.scrollHeight > e.clientHeight)
  .map((e) => e.getBoundingClientRect())
  .map((r) => [Math.floor(r.right) - strip, Math.floor(r.top), strip, Math.ceil(r.height)]);)";

int differing_pixels(const Screenshot& a, const Screenshot& b, int tolerance, const std::vector<PixelRect>& ignored) {
  if (a.width != b.width || a.height != b.height) return std::max(a.width * a.height, b.width * b.height);
  const auto skipped = [&](int x, int y) {
    return std::any_of(ignored.begin(), ignored.end(), [&](const PixelRect& r) {
      return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    });
  };
  int count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const Rgba p = a.at(x, y);
      const Rgba q = b.at(x, y);
      bool differs = false;
      for (std::size_t c = 0; c < 4; ++c) differs = differs || std::abs(p[c] - q[c]) > tolerance;
      if (differs && !skipped(x, y)) ++count;
    }
  }
  return count;
}

RingDeparture ring_departure(const Screenshot& shot, int inset, Rgba colour, int tolerance) {
  RingDeparture departure;
  const int left = inset;
  const int top = inset;
  const int right = shot.width - 1 - inset;
  const int bottom = shot.height - 1 - inset;
  if (right < left || bottom < top) return departure;
  const auto look = [&](int x, int y) {
    const Rgba p = shot.at(x, y);
    int off = 0;
    for (std::size_t c = 0; c < 3; ++c) off = std::max(off, std::abs(p[c] - colour[c]));
    if (off > tolerance) ++departure.pixels;
    departure.most = std::max(departure.most, off);
  };
  for (int x = left; x <= right; ++x) {
    look(x, top);
    if (bottom != top) look(x, bottom);
  }
  for (int y = top + 1; y < bottom; ++y) {
    look(left, y);
    if (right != left) look(right, y);
  }
  return departure;
}

}  // namespace pemo::e2e

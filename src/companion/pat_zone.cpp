#include "companion/pat_zone.hpp"

namespace pemo::companion {

namespace {

struct PatLayout {
  double tail_left, tail_right_excl, tail_top, tail_bottom;
  double cheek_below;  // a pat lower than this (and not on the tail) is on the cheek
};

constexpr PatLayout kStandingPat{18, 66, 96, 188, 98};
constexpr PatLayout kPerchedPat{18, 64, 112, 179, 136};

}  // namespace

companion::PatZone classify_pat_zone(double dx, double dy, bool perched) {
  const PatLayout& l = perched ? kPerchedPat : kStandingPat;
  if (l.tail_left <= dx && dx < l.tail_right_excl && l.tail_top <= dy && dy <= l.tail_bottom)
    return companion::PatZone::tail;
  return dy > l.cheek_below ? companion::PatZone::cheek : companion::PatZone::head;
}

}  // namespace pemo::companion

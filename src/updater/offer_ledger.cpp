#include "updater/offer_ledger.hpp"

#include <algorithm>

namespace pemo::updater {

void OfferLedger::remember(const AppUpdateInfo& offer) {
  offers_.write_or_skip([&](std::deque<AppUpdateInfo>& offers) {
    offers.push_back(offer);
    if (offers.size() > kKept) offers.pop_front();
  });
}

bool OfferLedger::knows(const AppUpdateInfo& offer) {
  return offers_.read_or(false, [&](const std::deque<AppUpdateInfo>& offers) {
    return std::find(offers.begin(), offers.end(), offer) != offers.end();
  });
}

}  // namespace pemo::updater

// The update offers this run's own checks produced. Only one of them may be installed: a page
// could otherwise hand the installer any older signed package from any https host.
#pragma once

#include <cstddef>
#include <deque>

#include "core/guarded.hpp"
#include "updater/app_update_info.hpp"

namespace pemo::updater {

class OfferLedger {
 public:
  static constexpr std::size_t kKept = 16;

  // Keeps the newest kKept offers.
  void remember(const AppUpdateInfo& offer);
  // Whether a check of this run produced exactly this record (every field compared). A poisoned
  // ledger knows nothing.
  [[nodiscard]] bool knows(const AppUpdateInfo& offer);

 private:
  core::Guarded<std::deque<AppUpdateInfo>> offers_;
};

}  // namespace pemo::updater

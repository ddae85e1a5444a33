#include "prefs/magic_stats.hpp"

#include <limits>
#include <optional>

#include "prefs/preferences_writer.hpp"

namespace pemo::prefs {

namespace {

std::uint64_t& counter_of(MagicOptimizeStats& stats, MagicStat stat) {
  switch (stat) {
    case MagicStat::exposures:
      return stats.exposures;
    case MagicStat::triggered:
      return stats.triggered;
    case MagicStat::succeeded:
      return stats.succeeded;
    case MagicStat::fallback_copied:
      return stats.fallback_copied;
    case MagicStat::auto_muted:
      return stats.auto_muted;
    case MagicStat::undone:
      return stats.undone;
  }
  return stats.exposures;
}

}  // namespace

void bump_magic_stat(PreferencesContext& ctx, const DataDir& data_dir, MagicStat stat) {
  std::optional<StoredUserPreferences> copy;
  ctx.preferences.write_or_skip([&](StoredUserPreferences& p) {
    std::uint64_t& counter = counter_of(p.magic_optimize.stats, stat);
    if (counter < std::numeric_limits<std::uint64_t>::max()) ++counter;
    copy = p;
  });
  if (!copy || !data_dir) return;
  auto written = write_user_preferences(*data_dir, std::move(*copy), ctx.vault, ctx.clock);
  if (!written) return;
  ctx.prefs_on_disk.store(true);
  broadcast_preferences(ctx, *written);
}

}  // namespace pemo::prefs

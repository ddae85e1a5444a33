// The in-place optimizer's usage counters: each count is raised in the record in force (saturating),
// saved, and the saved record broadcast so the pages see the new numbers. Every failure is silent;
// a count that could not be saved is written by the next successful save.
#pragma once

#include <cstdint>

#include "prefs/preferences_context.hpp"

namespace pemo::prefs {

enum class MagicStat : std::uint8_t { exposures, triggered, succeeded, fallback_copied, auto_muted, undone };

void bump_magic_stat(PreferencesContext& ctx, const DataDir& data_dir, MagicStat stat);

inline void bump_magic_stat_exposures(PreferencesContext& ctx, const DataDir& data_dir) {
  bump_magic_stat(ctx, data_dir, MagicStat::exposures);
}
inline void bump_magic_stat_triggered(PreferencesContext& ctx, const DataDir& data_dir) {
  bump_magic_stat(ctx, data_dir, MagicStat::triggered);
}
inline void bump_magic_stat_succeeded(PreferencesContext& ctx, const DataDir& data_dir) {
  bump_magic_stat(ctx, data_dir, MagicStat::succeeded);
}
inline void bump_magic_stat_fallback_copied(PreferencesContext& ctx, const DataDir& data_dir) {
  bump_magic_stat(ctx, data_dir, MagicStat::fallback_copied);
}
inline void bump_magic_stat_auto_muted(PreferencesContext& ctx, const DataDir& data_dir) {
  bump_magic_stat(ctx, data_dir, MagicStat::auto_muted);
}

}  // namespace pemo::prefs

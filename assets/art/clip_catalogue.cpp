#include "clip_catalogue.hpp"

#include <algorithm>

namespace pemo::art {

const std::array<ClipSpec, kClipCount>& clip_catalogue() {
  static constexpr std::array<ClipSpec, kClipCount> kClips{{
      {"idle_loop", 24, true},
      {"typing_start", 6, false},
      {"typing_loop", 16, true},
      {"typing_end", 6, false},
      {"peeking_start", 8, false},
      {"peeking_loop", 32, true},
      {"peeking_end", 7, false},
      {"peeking_listen_loop", 32, true},
      {"peeking_rest_loop", 32, true},
      {"peeking_magic_loop", 32, true},
      {"dancing_start", 6, false},
      {"dancing_loop", 16, true},
      {"dancing_end", 6, false},
      {"cooldown_loop", 12, true},
      {"cooldown_end", 5, false},
      {"browsing_start", 6, false},
      {"browsing_loop", 16, true},
      {"browsing_end", 6, false},
      {"fidget_single", 16, false},
      {"sleepy_start", 6, false},
      {"sleepy_loop", 24, true},
      {"sleepy_end", 6, false},
      {"pat_single", 14, false},
      {"poke_cheek_single", 16, false},
      {"tail_flick_single", 16, false},
      {"dizzy_single", 18, false},
      {"lifted_start", 4, false},
      {"lifted_loop", 16, true},
      {"land_bounce", 8, false},
      {"walk_start", 4, false},
      {"walk_loop", 16, true},
      {"walk_end", 5, false},
      {"edge_peek_single", 20, false},
      {"inspire_nod_single", 16, false},
      {"combo_cheer_single", 20, false},
      {"sleepy_pop_wake_single", 18, false},
      {"thinking_start", 6, false},
      {"thinking_loop", 16, true},
      {"thinking_end", 6, false},
      {"magic_cast_start", 6, false},
      {"magic_cast_loop", 20, true},
      {"magic_cast_end", 6, false},
      {"happy_start", 6, false},
      {"happy_loop", 16, true},
      {"happy_end", 6, false},
      {"wave_hello_single", 24, false},
      {"stretch_break_single", 28, false},
      {"sip_cocoa_single", 36, false},
      {"groom_ear_single", 22, false},
      {"waiting_perk_loop", 24, true},
      {"console_concern_single", 24, false},
      {"typing_to_peeking", 6, false},
      {"typing_to_dancing", 6, false},
      {"peeking_to_dancing", 6, false},
      {"typing_to_cooldown", 5, false},
      {"dancing_to_cooldown", 6, false},
      {"thinking_to_happy", 5, false},
      {"magic_cast_to_happy", 5, false},
  }};
  return kClips;
}

std::optional<ClipSpec> find_clip(std::string_view name) {
  const auto& clips = clip_catalogue();
  const auto it = std::ranges::find(clips, name, &ClipSpec::name);
  if (it == clips.end()) return std::nullopt;
  return *it;
}

}  // namespace pemo::art

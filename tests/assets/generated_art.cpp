#include "generated_art.hpp"

#include <fstream>
#include <iterator>

#include <webp/decode.h>

#include "core/json_parse.hpp"

namespace pemo::assets_test {

const std::vector<ExpectedClip>& expected_clips() {
  static const std::vector<ExpectedClip> kClips{
      {"idle_loop", 24},
      {"typing_start", 6},
      {"typing_loop", 16},
      {"typing_end", 6},
      {"peeking_start", 8},
      {"peeking_loop", 32},
      {"peeking_end", 7},
      {"peeking_listen_loop", 32},
      {"peeking_rest_loop", 32},
      {"peeking_magic_loop", 32},
      {"dancing_start", 6},
      {"dancing_loop", 16},
      {"dancing_end", 6},
      {"cooldown_loop", 12},
      {"cooldown_end", 5},
      {"browsing_start", 6},
      {"browsing_loop", 16},
      {"browsing_end", 6},
      {"fidget_single", 16},
      {"sleepy_start", 6},
      {"sleepy_loop", 24},
      {"sleepy_end", 6},
      {"pat_single", 14},
      {"poke_cheek_single", 16},
      {"tail_flick_single", 16},
      {"dizzy_single", 18},
      {"lifted_start", 4},
      {"lifted_loop", 16},
      {"land_bounce", 8},
      {"walk_start", 4},
      {"walk_loop", 16},
      {"walk_end", 5},
      {"edge_peek_single", 20},
      {"inspire_nod_single", 16},
      {"combo_cheer_single", 20},
      {"sleepy_pop_wake_single", 18},
      {"thinking_start", 6},
      {"thinking_loop", 16},
      {"thinking_end", 6},
      {"magic_cast_start", 6},
      {"magic_cast_loop", 20},
      {"magic_cast_end", 6},
      {"happy_start", 6},
      {"happy_loop", 16},
      {"happy_end", 6},
      {"wave_hello_single", 24},
      {"stretch_break_single", 28},
      {"sip_cocoa_single", 36},
      {"groom_ear_single", 22},
      {"waiting_perk_loop", 24},
      {"console_concern_single", 24},
      {"typing_to_peeking", 6},
      {"typing_to_dancing", 6},
      {"peeking_to_dancing", 6},
      {"typing_to_cooldown", 5},
      {"dancing_to_cooldown", 6},
      {"thinking_to_happy", 5},
      {"magic_cast_to_happy", 5},
  };
  return kClips;
}

const std::vector<std::string_view>& skin_folders() {
  static const std::vector<std::string_view> kFolders{"", "skins/qingci/", "skins/jinli/", "skins/shanhai/"};
  return kFolders;
}

std::filesystem::path sprites_dir() { return PEMO_SPRITES_DIR; }
std::filesystem::path first_frames_dir() { return PEMO_FIRST_FRAMES_DIR; }
std::filesystem::path face_module() { return PEMO_FACE_LAYOUT_MODULE; }

std::filesystem::path sheet_of(std::string_view folder, std::string_view clip) {
  return sprites_dir() / folder / (std::string(clip) + ".webp");
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Decoded decode(const std::vector<std::uint8_t>& webp) {
  Decoded out;
  std::uint8_t* px = WebPDecodeRGBA(webp.data(), webp.size(), &out.width, &out.height);
  if (px == nullptr) return {};
  out.rgba.assign(px, px + static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  WebPFree(px);
  return out;
}

core::json::Value face_layout() {
  const auto bytes = read_bytes(face_module());
  const std::string text(bytes.begin(), bytes.end());
  constexpr std::string_view kOpen = "export const faceLayout: FaceLayout = ";
  const auto start = text.find(kOpen);
  const auto end = text.rfind("};");
  if (start == std::string::npos || end == std::string::npos || end < start) return {};
  auto parsed = core::json::parse(std::string_view(text).substr(start + kOpen.size(), end + 1 - start - kOpen.size()));
  return parsed ? *parsed : core::json::Value{};
}

bool hits_body(double x, double y, bool perched) {
  const auto in = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
  if (perched) {
    return in(y, 42, 179) && (in(x, 34, 152) || (in(x, 18, 74) && in(y, 92, 179)));
  }
  return (in(x, 28, 154) && in(y, 22, 202)) || (in(x, 18, 78) && in(y, 90, 188));
}

}  // namespace pemo::assets_test

// The four costumes. Fur, face and pose are shared; a skin only recolours and decorates
// the garment, the sleeves and the bow.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "shapes.hpp"

namespace pemo::art {

enum class SkinId : std::uint8_t { classic, qingci, jinli, shanhai };

struct Skin {
  SkinId id;
  std::string_view name;
  std::string_view folder;  // below the sprite root; empty for the default skin
  Rgb garment;              // main cloth
  Rgb garment_shade;        // folds and shadow side
  Rgb lining;               // collar, cuffs, inner cloth
  Rgb trim;                 // edging, brooch, charms
  Rgb motif;                // pattern on the cloth
  Rgb bow;
  Rgb bow_knot;
};

inline constexpr std::size_t kSkinCount = 4;

[[nodiscard]] const std::array<Skin, kSkinCount>& skins();

}  // namespace pemo::art

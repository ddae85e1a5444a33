#include "skin.hpp"

namespace pemo::art {

const std::array<Skin, kSkinCount>& skins() {
  static const std::array<Skin, kSkinCount> kSkins{{
      {SkinId::classic, "classic", "", hex(0x2A324E), hex(0x1E2540), hex(0xF8F3E8), hex(0xF6C658), hex(0x3C4670),
       hex(0x2A324E), hex(0xF6C658)},
      {SkinId::qingci, "qingci", "skins/qingci/", hex(0x8DB3A3), hex(0x516F66), hex(0xEEF4E8), hex(0x516F66),
       hex(0xEEF4E8), hex(0x4E8C72), hex(0xA7C7B7)},
      {SkinId::jinli, "jinli", "skins/jinli/", hex(0x9A312D), hex(0x74221F), hex(0xFFF3DF), hex(0xE1A64A),
       hex(0xF08A4B), hex(0xB8322C), hex(0xE1A64A)},
      {SkinId::shanhai, "shanhai", "skins/shanhai/", hex(0x274B55), hex(0x1B3740), hex(0xD1AE72), hex(0xD1AE72),
       hex(0x8FC3CF), hex(0x4A7F8C), hex(0xD1AE72)},
  }};
  return kSkins;
}

}  // namespace pemo::art

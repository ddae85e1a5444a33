#include "updater/lenient_base64.hpp"

#include <array>
#include <string>

namespace pemo::updater {

namespace {

constexpr std::uint8_t kInvalid = 0xFF;
constexpr std::uint8_t kPad = 0xFE;

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  table['='] = kPad;
  return table;
}

constexpr auto kTable = make_table();

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (const char c : text) {
    if (!is_ascii_space(c)) compact.push_back(c);
  }
  if (compact.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(compact.size() / 4 * 3);
  for (std::size_t at = 0; at < compact.size(); at += 4) {
    const bool last = at + 4 == compact.size();
    std::array<std::uint8_t, 4> v{};
    for (std::size_t i = 0; i < 4; ++i) v[i] = kTable[static_cast<unsigned char>(compact[at + i])];
    if (v[0] >= kPad || v[1] >= kPad || v[2] == kInvalid || v[3] == kInvalid) return std::nullopt;
    // "=" only as the last character, or as the last two, of the last group.
    const bool pad2 = v[2] == kPad;
    const bool pad3 = v[3] == kPad;
    if ((pad2 || pad3) && !last) return std::nullopt;
    if (pad2 && !pad3) return std::nullopt;
    const auto bits = (static_cast<std::uint32_t>(v[0]) << 18U) | (static_cast<std::uint32_t>(v[1]) << 12U) |
                      (static_cast<std::uint32_t>(pad2 ? 0 : v[2]) << 6U) | static_cast<std::uint32_t>(pad3 ? 0 : v[3]);
    out.push_back(static_cast<std::uint8_t>(bits >> 16U));
    if (!pad2) out.push_back(static_cast<std::uint8_t>(bits >> 8U));
    if (!pad3) out.push_back(static_cast<std::uint8_t>(bits));
  }
  return out;
}

}  // namespace pemo::updater

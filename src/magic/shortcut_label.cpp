#include "magic/shortcut_label.hpp"

#include <array>
#include <utility>

#include "core/unicode.hpp"

namespace pemo::magic {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kKeyNames = {{{"alt", "Alt"},
                                                                                      {"option", "Alt"},
                                                                                      {"ctrl", "Ctrl"},
                                                                                      {"control", "Ctrl"},
                                                                                      {"cmdorctrl", "Ctrl"},
                                                                                      {"commandorcontrol", "Ctrl"},
                                                                                      {"shift", "Shift"},
                                                                                      {"space", "Space"},
                                                                                      {"cmd", "Win"},
                                                                                      {"command", "Win"},
                                                                                      {"meta", "Win"},
                                                                                      {"super", "Win"}}};

std::string ascii_upper(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

std::string key_label(std::string_view piece) {
  std::string lower = core::unicode::to_ascii_lower(piece);
  for (const auto& [name, label] : kKeyNames)
    if (lower == name) return std::string(label);
  return ascii_upper(std::move(lower));
}

}  // namespace

std::string format_shortcut_label(std::string_view shortcut) {
  std::string label;
  std::size_t start = 0;
  while (start <= shortcut.size()) {
    const std::size_t plus = std::min(shortcut.find('+', start), shortcut.size());
    const std::string_view piece = core::unicode::trim(shortcut.substr(start, plus - start));
    if (!piece.empty()) {
      if (!label.empty()) label += '+';
      label += key_label(piece);
    }
    start = plus + 1;
  }
  return label.empty() ? std::string("Alt+E") : label;
}

}  // namespace pemo::magic

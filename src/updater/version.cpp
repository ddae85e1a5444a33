#include "updater/version.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/unicode.hpp"

namespace pemo::updater {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A non-empty run of ASCII digits that fits in 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_ascii_digit)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  const auto na = parse_number(a);
  const auto nb = parse_number(b);
  if (na && nb) return *na <=> *nb;
  if (na) return std::strong_ordering::less;
  if (nb) return std::strong_ordering::greater;
  return a.compare(b) <=> 0;  // byte order; a proper prefix ranks lower
}

std::strong_ordering compare_pre_releases(std::string_view a, std::string_view b) {
  const auto ia = split_dots(a);
  const auto ib = split_dots(b);
  const std::size_t n = std::min(ia.size(), ib.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (const auto c = compare_identifiers(ia[i], ib[i]); c != 0) return c;
  }
  return ia.size() <=> ib.size();
}

}  // namespace

std::string_view strip_version_prefix(std::string_view text) {
  auto rest = core::unicode::trim(text);
  while (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) rest.remove_prefix(1);
  return rest;
}

std::optional<ParsedVersion> parse_version_text(std::string_view text) {
  auto rest = strip_version_prefix(text);
  if (rest.empty()) return std::nullopt;
  rest = rest.substr(0, rest.find('+'));
  ParsedVersion version;
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    const auto pre = core::unicode::trim(rest.substr(dash + 1));
    if (!pre.empty()) version.pre_release = core::unicode::to_ascii_lower(pre);
    rest = rest.substr(0, dash);
  }
  const auto parts = split_dots(rest);
  if (parts.size() != 3) return std::nullopt;
  const auto major = parse_number(parts[0]);
  const auto minor = parse_number(parts[1]);
  const auto patch = parse_number(parts[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::strong_ordering compare_versions(const ParsedVersion& a, const ParsedVersion& b) {
  if (const auto c = a.major <=> b.major; c != 0) return c;
  if (const auto c = a.minor <=> b.minor; c != 0) return c;
  if (const auto c = a.patch <=> b.patch; c != 0) return c;
  if (!a.pre_release && !b.pre_release) return std::strong_ordering::equal;
  if (!a.pre_release) return std::strong_ordering::greater;
  if (!b.pre_release) return std::strong_ordering::less;
  return compare_pre_releases(*a.pre_release, *b.pre_release);
}

bool is_version_below(const ParsedVersion& a, const ParsedVersion& b) { return compare_versions(a, b) < 0; }

}  // namespace pemo::updater

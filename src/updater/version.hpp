// The updater's own version grammar and precedence: MAJOR.MINOR.PATCH with an optional
// pre-release and build part, a leading "v" tolerated. Narrower than general semantic versioning
// on purpose (exactly three numbers) and wider in what it forgives (white space, leading zeros).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pemo::updater {

struct ParsedVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::optional<std::string> pre_release;  // dot-separated identifiers, ASCII letters lower-cased
  bool operator==(const ParsedVersion&) const = default;
};

// Nothing when the text is not a version; build metadata is read past and dropped.
[[nodiscard]] std::optional<ParsedVersion> parse_version_text(std::string_view text);
[[nodiscard]] std::strong_ordering compare_versions(const ParsedVersion& a, const ParsedVersion& b);
[[nodiscard]] bool is_version_below(const ParsedVersion& a, const ParsedVersion& b);

// The text with surrounding white space and every leading "v"/"V" removed: how an offer keeps
// the version it was given.
[[nodiscard]] std::string_view strip_version_prefix(std::string_view text);

}  // namespace pemo::updater

// The front-end files compiled into the program: Brotli streams under exact keys ("/pet.html",
// "/sprites/skins/jinli/happy_start.webp"), the rules that turn a page's request path into a key,
// and serving a file decompressed with its content type. Nothing is decompressed before a page
// asks for it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace pemo::webapp {

struct AssetEntry {
  std::string_view key;           // byte-exact, with one leading "/"
  std::uint64_t offset = 0;       // into the table's blob
  std::uint64_t stored_size = 0;  // bytes of the Brotli stream
  std::uint64_t size = 0;         // bytes once decompressed
};

// A read-only view; entries are sorted by key (byte order) so lookup is a binary search.
struct EmbeddedAssetTable {
  std::span<const AssetEntry> entries;
  const unsigned char* blob = nullptr;
};

[[nodiscard]] const AssetEntry* find_asset(const EmbeddedAssetTable& table, std::string_view key);

// The key a request path opens, after the trailing-slash, percent-decoding and fallback rules
// (the path itself, then ".html", then "/index.html", then the workbench page); none when not
// even "/index.html" exists.
[[nodiscard]] const AssetEntry* resolve_request_path(const EmbeddedAssetTable& table, std::string_view request_path);

// The path part of a request after steps 1 to 3: one trailing "/" removed, percent-decoded (a "%"
// not followed by two hex digits stays), ill-formed UTF-8 replaced, one leading "/" removed;
// empty becomes "index.html".
[[nodiscard]] std::string normalise_request_path(std::string_view request_path);

// "text/html", "text/javascript", "text/css" by extension; otherwise recognised from the bytes
// ("image/webp", "image/png"), else "application/octet-stream".
[[nodiscard]] std::string_view content_type_for(std::string_view key, std::string_view bytes);

[[nodiscard]] std::expected<std::string, std::string> decompress_asset(const EmbeddedAssetTable& table,
                                                                       const AssetEntry& entry);

// Resolve, decompress and type one request; none when no file answers or a stream is damaged.
[[nodiscard]] std::optional<platform::ServedAsset> serve_asset(const EmbeddedAssetTable& table,
                                                               std::string_view request_path);

[[nodiscard]] platform::AssetResolver make_asset_resolver(const EmbeddedAssetTable& table);

}  // namespace pemo::webapp

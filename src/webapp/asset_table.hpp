// The front-end files compiled into the program under exact keys ("/pet.html",
// "/sprites/skins/jinli/happy_start.webp"): text as Brotli streams, already compressed images
// (the WebP sprite strips) as they are. Also the rules that turn a page's request path into a
// key, and serving a file with its content type. Nothing is decompressed before a page asks
// for it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace pemo::webapp {

enum class AssetStorage : std::uint8_t { brotli, plain };

struct AssetEntry {
  std::string_view key;           // byte-exact, with one leading "/"
  std::uint64_t offset = 0;       // into the table's blob
  std::uint64_t stored_size = 0;  // bytes in the blob
  std::uint64_t size = 0;         // bytes of the file as served
  AssetStorage storage = AssetStorage::brotli;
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

// The file's bytes: a Brotli stream decompressed, a plain file copied.
[[nodiscard]] std::expected<std::string, std::string> decompress_asset(const EmbeddedAssetTable& table,
                                                                       const AssetEntry& entry);

// Resolve, unpack and type one request; none when no file answers or a stream is damaged.
[[nodiscard]] std::optional<platform::ServedAsset> serve_asset(const EmbeddedAssetTable& table,
                                                               std::string_view request_path);

[[nodiscard]] platform::AssetResolver make_asset_resolver(const EmbeddedAssetTable& table);

}  // namespace pemo::webapp

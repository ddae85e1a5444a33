#include "webapp/asset_table.hpp"

#include <algorithm>

#include <brotli/decode.h>

#include "core/diagnostics.hpp"
#include "core/unicode.hpp"

namespace pemo::webapp {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size()) {
      const int hi = hex_value(in[i + 1]);
      const int lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

const AssetEntry* find_asset(const EmbeddedAssetTable& table, std::string_view key) {
  const auto it = std::lower_bound(table.entries.begin(), table.entries.end(), key,
                                   [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == table.entries.end() || it->key != key) return nullptr;
  return &*it;
}

std::string normalise_request_path(std::string_view request_path) {
  std::string_view path = request_path;
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = core::unicode::to_valid_utf8(percent_decode(path));
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  if (decoded.empty()) decoded = "index.html";
  return decoded;
}

const AssetEntry* resolve_request_path(const EmbeddedAssetTable& table, std::string_view request_path) {
  const std::string path = normalise_request_path(request_path);
  for (const std::string& key :
       {"/" + path, "/" + path + ".html", "/" + path + "/index.html", std::string("/index.html")}) {
    if (const AssetEntry* entry = find_asset(table, key)) return entry;
  }
  return nullptr;
}

std::string_view content_type_for(std::string_view key, std::string_view bytes) {
  if (ends_with(key, ".html")) return "text/html";
  if (ends_with(key, ".js")) return "text/javascript";
  if (ends_with(key, ".css")) return "text/css";
  if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") return "image/webp";
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  return "application/octet-stream";
}

std::expected<std::string, std::string> decompress_asset(const EmbeddedAssetTable& table, const AssetEntry& entry) {
  if (entry.storage == AssetStorage::plain) {
    if (entry.stored_size != entry.size) return std::unexpected("damaged embedded file " + std::string(entry.key));
    return std::string(reinterpret_cast<const char*>(table.blob + entry.offset), entry.size);
  }
  std::string out(entry.size, '\0');
  std::size_t out_size = out.size();
  const auto result = BrotliDecoderDecompress(entry.stored_size, table.blob + entry.offset, &out_size,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry.size) {
    return std::unexpected("damaged embedded file " + std::string(entry.key));
  }
  return out;
}

std::optional<platform::ServedAsset> serve_asset(const EmbeddedAssetTable& table, std::string_view request_path) {
  const AssetEntry* entry = resolve_request_path(table, request_path);
  if (entry == nullptr) return std::nullopt;
  auto bytes = decompress_asset(table, *entry);
  if (!bytes) {
    core::diagnostic("Assets", bytes.error());
    return std::nullopt;
  }
  const std::string type(content_type_for(entry->key, *bytes));
  return platform::ServedAsset{std::move(*bytes), type};
}

platform::AssetResolver make_asset_resolver(const EmbeddedAssetTable& table) {
  return [table](std::string_view path) { return serve_asset(table, path); };
}

}  // namespace pemo::webapp

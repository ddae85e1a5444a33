#include "updater/release_manifest.hpp"

#include <functional>

#include "core/json_read.hpp"
#include "updater/positioned_json.hpp"

namespace pemo::updater {

namespace {

namespace json = core::json;
using Status = std::expected<void, std::string>;

// Reads one record from a positioned node: by key or alias from an object (each field at most
// once), or by position from an array. Every message ends with where in the text it arose.
class FieldReader {
 public:
  using Apply = std::function<Status(const JsonNode&)>;
  enum class Presence : std::uint8_t { required, optional };

  FieldReader(const JsonNode& node, std::string_view text, std::string_view name)
      : node_(node), text_(text), name_(name) {}

  FieldReader& field(std::string_view key, std::string_view alias, Presence presence, Apply apply) {
    fields_.push_back({key, alias, presence, std::move(apply)});
    return *this;
  }

  Status read() {
    if (node_.scalar.is_object()) return read_object();
    if (node_.scalar.is_array()) return read_array();
    return fail(json::invalid_type(node_.scalar, "struct " + std::string(name_)), node_.end);
  }

 private:
  struct Field {
    std::string_view key;
    std::string_view alias;
    Presence presence;
    Apply apply;
  };

  std::unexpected<std::string> fail(std::string_view message, std::size_t offset) const {
    return std::unexpected(at_offset(message, text_, offset));
  }

  Status read_object() {
    std::vector<bool> seen(fields_.size(), false);
    for (const auto& member : node_.members) {
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (member.key != fields_[i].key && (fields_[i].alias.empty() || member.key != fields_[i].alias)) continue;
        if (seen[i]) return fail("duplicate field `" + std::string(fields_[i].key) + "`", member.key_end);
        seen[i] = true;
        if (auto applied = fields_[i].apply(member.value); !applied) return applied;
        break;
      }
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (!seen[i] && fields_[i].presence == Presence::required) {
        return fail("missing field `" + std::string(fields_[i].key) + "`", node_.end);
      }
    }
    return {};
  }

  // Every position must be there, as the record's declared order; no more values than fields.
  Status read_array() {
    const std::size_t n = node_.items.size();
    if (n < fields_.size()) {
      return fail("invalid length " + std::to_string(n) + ", expected struct " + std::string(name_) + " with " +
                      std::to_string(fields_.size()) + " elements",
                  node_.end);
    }
    if (n > fields_.size()) {
      return fail("invalid length " + std::to_string(n) + ", expected fewer elements in array", node_.end);
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (auto applied = fields_[i].apply(node_.items[i]); !applied) return applied;
    }
    return {};
  }

  const JsonNode& node_;
  std::string_view text_;
  std::string_view name_;
  std::vector<Field> fields_;
};

using Presence = FieldReader::Presence;

// Value readers bound to the text for positions.
struct Values {
  std::string_view text;

  template <class T>
  Status take(const JsonNode& node, json::Read<T> read, T& out) const {
    if (!read) return std::unexpected(at_offset(read.error(), text, node.end));
    out = std::move(*read);
    return {};
  }

  template <class T, class F>
  FieldReader::Apply required(T& out, F reader) const {
    return [this, &out, reader](const JsonNode& node) { return take(node, reader(node.scalar), out); };
  }

  // null or a value; absence is handled by the field's presence.
  template <class T, class F>
  FieldReader::Apply optional(std::optional<T>& out, F reader) const {
    return [this, &out, reader](const JsonNode& node) -> Status {
      if (node.scalar.is_null()) {
        out.reset();
        return {};
      }
      T value{};
      if (auto taken = take(node, reader(node.scalar), value); !taken) return taken;
      out = std::move(value);
      return {};
    };
  }

  FieldReader::Apply string_list(std::vector<std::string>& out) const {
    return [this, &out](const JsonNode& node) -> Status {
      if (!node.scalar.is_array())
        return std::unexpected(at_offset(json::invalid_type(node.scalar, "a sequence"), text, node.end));
      out.clear();
      for (const auto& item : node.items) {
        std::string s;
        if (auto taken = take(item, json::read_string(item.scalar), s); !taken) return taken;
        out.push_back(std::move(s));
      }
      return {};
    };
  }

  Status platform_asset(const JsonNode& node, PlatformAsset& out) const {
    return FieldReader(node, text, "PlatformAsset")
        .field("url", "", Presence::required, required(out.url, json::read_string))
        .field("signature", "", Presence::required, required(out.signature, json::read_string))
        .field("fallback_urls", "fallbackUrls", Presence::optional, string_list(out.fallback_urls))
        .read();
  }

  FieldReader::Apply platforms(std::optional<std::map<std::string, PlatformAsset>>& out) const {
    return [this, &out](const JsonNode& node) -> Status {
      if (node.scalar.is_null()) {
        out.reset();
        return {};
      }
      if (!node.scalar.is_object())
        return std::unexpected(at_offset(json::invalid_type(node.scalar, "a map"), text, node.end));
      std::map<std::string, PlatformAsset> assets;
      for (const auto& member : node.members) {
        // Two entries for one platform would leave the choice of package to the JSON library.
        if (assets.contains(member.key)) {
          return std::unexpected(at_offset("duplicate platform `" + member.key + "`", text, member.key_end));
        }
        PlatformAsset asset;
        if (auto read = platform_asset(member.value, asset); !read) return read;
        assets.emplace(member.key, std::move(asset));
      }
      out = std::move(assets);
      return {};
    };
  }
};

}  // namespace

std::expected<WireManifest, std::string> read_wire_manifest(std::string_view text) {
  const auto root = parse_positioned_json(text);
  if (!root) return std::unexpected(root.error());
  WireManifest m;
  const Values values{text};
  auto read = FieldReader(*root, text, "WireManifest")
                  .field("version", "", Presence::required, values.required(m.version, json::read_string))
                  .field("notes", "", Presence::optional, values.optional(m.notes, json::read_string))
                  .field("pub_date", "pubDate", Presence::optional, values.optional(m.pub_date, json::read_string))
                  .field("url", "", Presence::optional, values.optional(m.url, json::read_string))
                  .field("signature", "", Presence::optional, values.optional(m.signature, json::read_string))
                  .field("fallback_urls", "fallbackUrls", Presence::optional, values.string_list(m.fallback_urls))
                  .field("platforms", "", Presence::optional, values.platforms(m.platforms))
                  .field("mandatory", "", Presence::optional, values.optional(m.mandatory, json::read_bool))
                  .field("rollback", "", Presence::optional, values.optional(m.rollback, json::read_bool))
                  .field("rollout_percentage", "rolloutPercentage", Presence::optional,
                         values.optional(m.rollout_percentage, json::read_u8))
                  .field("fallback_browser_url", "fallbackBrowserUrl", Presence::optional,
                         values.optional(m.fallback_browser_url, json::read_string))
                  .read();
  if (!read) return std::unexpected(read.error());
  return m;
}

}  // namespace pemo::updater

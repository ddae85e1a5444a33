#include "companion/companion_snapshot.hpp"

#include "companion/companion_config.hpp"
#include "companion/companion_packs.hpp"
#include "companion/companion_stamp.hpp"
#include "companion/default_companion_script.hpp"
#include "core/unicode.hpp"

namespace pemo::companion {

const core::json::RecordFields<CompanionPackFile>& describe(std::type_identity<CompanionPackFile>) {
  using R = CompanionPackFile;
  static const core::json::RecordFields<R> fields{
      "CompanionPackFile", {core::json::field("filename", &R::filename), core::json::field("content", &R::content)}};
  return fields;
}

const core::json::RecordFields<CompanionSnapshot>& describe(std::type_identity<CompanionSnapshot>) {
  using R = CompanionSnapshot;
  static const core::json::RecordFields<R> fields{
      "CompanionSnapshot",
      {core::json::field("stamp", &R::stamp), core::json::field("customOverlay", &R::custom_overlay),
       core::json::field("legacyOverride", &R::legacy_override), core::json::field("externalPacks", &R::external_packs),
       core::json::field("configDir", &R::config_dir)}};
  return fields;
}

bool differs_from_default_script(std::string_view text) {
  return core::unicode::trim(text) != core::unicode::trim(default_companion_script());
}

namespace {

// The readable packs in listing order; a pack too large, not a file, not UTF-8 or gone is skipped.
std::vector<CompanionPackFile> read_packs(const std::filesystem::path& folder) {
  std::vector<CompanionPackFile> packs;
  for (auto& name : list_companion_packs(folder)) {
    auto content = read_companion_file_limited(folder / kPacksFolderName / name, kPackLimit);
    if (content) packs.push_back({std::move(name), std::move(*content)});
  }
  return packs;
}

}  // namespace

FileResult<CompanionSnapshot> load_companion_snapshot(bool& seeded, const std::filesystem::path& folder) {
  CompanionSnapshot snapshot;
  auto overlay = read_companion_file_limited(folder / kOverlayFileName, kOverlayLimit);
  if (overlay) {
    snapshot.custom_overlay = std::move(*overlay);
  } else if (overlay.error().kind != FileErrorKind::not_found) {
    return std::unexpected(std::move(overlay.error()));
  }
  auto script = ensure_companion_config(seeded, folder);
  if (script) {
    if (differs_from_default_script(*script)) snapshot.legacy_override = std::move(*script);
  } else if (script.error().kind != FileErrorKind::not_found && !snapshot.custom_overlay) {
    return std::unexpected(std::move(script.error()));
  }
  snapshot.external_packs = read_packs(folder);
  auto stamp = compute_companion_config_stamp(folder);
  if (!stamp) return std::unexpected(std::move(stamp.error()));
  snapshot.stamp = std::move(*stamp);
  snapshot.config_dir = core::unicode::to_valid_utf8(folder.string());
  return snapshot;
}

}  // namespace pemo::companion

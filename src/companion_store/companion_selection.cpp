#include "companion_store/companion_selection.hpp"

#include "companion_store/companion_overlay_files.hpp"
#include "core/json_parse.hpp"
#include "core/unicode.hpp"

namespace pemo::companion_store {

namespace {

using core::json::Value;

std::optional<std::int64_t> whole_i64(const Value& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
  if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<std::int64_t>(v.get<std::uint64_t>());
  }
  return std::nullopt;
}

std::optional<std::int64_t> mute_end_of(const Value& overlay) {
  const auto it = overlay.find("muteUntilMs");
  return it == overlay.end() ? std::nullopt : whole_i64(*it);
}

// The overlay object to change, or why there is none to start from.
enum class Start : std::uint8_t { usable, missing, damaged };

std::pair<Start, Value> overlay_to_change(const FileResult<std::string>& text) {
  if (!text) return {text.error().kind == FileErrorKind::not_found ? Start::missing : Start::damaged, {}};
  auto value = core::json::parse(*text);
  if (!value || !value->is_object()) return {Start::damaged, {}};
  return {Start::usable, std::move(*value)};
}

void apply_change(Value& overlay, const SelectionChange& change) {
  overlay["version"] = 2;
  if (change.persona) {
    overlay["activePresetId"] = *change.persona;
    overlay.erase("overrides");
  }
  if (change.tempo && is_tempo_mode(*change.tempo)) overlay["tempoMode"] = *change.tempo;
  if (change.toggle_mute) {
    const auto end = mute_end_of(overlay);
    if (end && *end > change.now_ms) {
      overlay["muteUntilMs"] = nullptr;
    } else {
      overlay["muteUntilMs"] = change.now_ms + kMuteDurationMs;
    }
  }
}

}  // namespace

CompanionSelection default_companion_selection() { return {}; }

bool is_muted(const CompanionSelection& selection, std::int64_t now_ms) {
  return selection.mute_until_ms && *selection.mute_until_ms > now_ms;
}

bool is_tempo_mode(std::string_view id) { return id == "silent" || id == "balanced" || id == "lively"; }

CompanionSelection parse_companion_selection(const Value& overlay) {
  CompanionSelection selection;
  if (!overlay.is_object()) return selection;
  if (const auto it = overlay.find("activePresetId");
      it != overlay.end() && it->is_string() && !core::unicode::is_blank(it->get_ref<const std::string&>())) {
    selection.active_preset_id = it->get<std::string>();
  }
  if (const auto it = overlay.find("tempoMode");
      it != overlay.end() && it->is_string() && is_tempo_mode(it->get_ref<const std::string&>())) {
    selection.tempo_mode = it->get<std::string>();
  }
  selection.mute_until_ms = mute_end_of(overlay);
  return selection;
}

CompanionSelection read_companion_selection(const std::filesystem::path& folder) {
  const auto [start, overlay] =
      overlay_to_change(read_companion_file_limited(folder / kOverlayFileName, kOverlayLimit));
  return start == Start::usable ? parse_companion_selection(overlay) : default_companion_selection();
}

Value fresh_companion_overlay() {
  Value overlay = Value::object();
  overlay["version"] = 2;
  overlay["activePresetId"] = "fox_gentle";
  overlay["tempoMode"] = "balanced";
  overlay["muteUntilMs"] = nullptr;
  overlay["skinToneLinkEnabled"] = true;
  for (const char* list : {"activePackIds", "customPresets", "pinnedLines", "mutedLineIds", "starredLineIds"}) {
    overlay[list] = Value::array();
  }
  return overlay;
}

FileResult<CompanionSelection> update_companion_selection(const std::filesystem::path& folder,
                                                          const SelectionChange& change) {
  auto text = read_companion_file_limited(folder / kOverlayFileName, kOverlayLimit);
  if (!text && text.error().kind == FileErrorKind::system) return std::unexpected(std::move(text.error()));
  auto [start, overlay] = overlay_to_change(text);
  // A damaged overlay's personas and lines are kept under the backup name by the write below,
  // never lost to a menu click.
  if (start != Start::usable) overlay = fresh_companion_overlay();
  apply_change(overlay, change);
  if (auto stamp = write_companion_overlay(folder, core::json::to_pretty(overlay)); !stamp) {
    return std::unexpected(std::move(stamp.error()));
  }
  return parse_companion_selection(overlay);
}

}  // namespace pemo::companion_store

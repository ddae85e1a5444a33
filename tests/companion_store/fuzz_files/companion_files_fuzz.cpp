// Fuzzes the companion files as the reader finds them and as the pages hand them in: the first
// byte chooses the overlay, the script or a pack. A file read is handed out byte for byte or
// refused as damaged with its text; the snapshot comes whatever the file holds (a damaged file
// falls back alone and is listed) and survives its own JSON form; a menu change to a
// damaged overlay keeps the old bytes under the backup name and the change reads back; whatever
// the pages save is accepted only when it reads back exactly as given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "companion_store/companion_file_io.hpp"
#include "companion_store/companion_overlay_files.hpp"
#include "companion_store/companion_selection.hpp"
#include "companion_store/companion_snapshot.hpp"
#include "core/json_parse.hpp"
#include "core/unicode.hpp"
#include "support/fuzz_scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
namespace json = pemo::core::json;
using namespace pemo::companion_store;

constexpr std::string_view kPackName = "fuzz.pemopack.json";

void require(bool holds) {
  if (!holds) std::abort();
}

const pemo::test::FuzzScratchFolder& scratch() {
  static const pemo::test::FuzzScratchFolder folder("pemo-companion-fuzz");
  return folder;
}

fs::path found_folder() { return scratch().path("found"); }  // the files as the reader finds them
fs::path saved_folder() { return scratch().path("saved"); }  // the files the pages' saves write

void check_refusal(const FileError& error) { require(!error.text.empty()); }

// A regular file within its limit: its bytes exactly, or damaged (not UTF-8) with the text.
void check_read(const fs::path& path, std::size_t limit, std::string_view bytes) {
  const auto text = read_companion_file_limited(path, limit);
  if (text) {
    require(*text == bytes && pemo::core::unicode::is_valid_utf8(*text));
  } else {
    require(text.error().kind == FileErrorKind::invalid_data);
    check_refusal(text.error());
  }
}

bool is_json_object(std::string_view bytes) {
  const auto value = json::parse(bytes);
  return value && value->is_object();
}

// A damaged file falls back alone: the snapshot always comes, with the file's text or with the
// file listed among its problems.
void check_snapshot(std::uint8_t kind, std::string_view bytes) {
  bool seeded = false;
  const auto snapshot = load_companion_snapshot(seeded, found_folder());
  require(snapshot.has_value());
  const bool readable = pemo::core::unicode::is_valid_utf8(bytes);
  const std::string file = kind == 0   ? std::string(kOverlayFileName)
                           : kind == 1 ? std::string(kScriptFileName)
                                       : std::string(kPacksFolderName) + "/" + std::string(kPackName);
  const auto& problems = snapshot->file_problems;
  const bool listed = std::any_of(problems.begin(), problems.end(), [&](const auto& p) { return p.file == file; });
  require(listed == !readable);
  if (kind == 0) require(snapshot->custom_overlay == (readable ? std::optional(std::string(bytes)) : std::nullopt));
  if (kind == 1 && snapshot->legacy_override) require(readable && *snapshot->legacy_override == bytes);
  if (kind == 2) require(snapshot->external_packs.size() == (readable ? 1U : 0U));
  const auto parsed = json::parse(json::to_json(*snapshot));
  require(parsed.has_value());
  const auto read = json::read_value<CompanionSnapshot>(*parsed);
  require(read.has_value() && *read == *snapshot);
}

void check_menu_change(std::string_view bytes) {
  const fs::path folder = found_folder();
  const CompanionSelection before = read_companion_selection(folder);
  require(is_tempo_mode(before.tempo_mode) && !before.active_preset_id.empty());
  const auto after = update_companion_selection(
      folder, {.persona = std::nullopt, .tempo = "lively", .toggle_mute = false, .now_ms = 0});
  if (!after) return check_refusal(after.error());
  require(after->tempo_mode == "lively" && after->active_preset_id == before.active_preset_id);
  require(read_companion_selection(folder) == *after);
  if (!pemo::core::unicode::is_valid_utf8(bytes) || !is_json_object(bytes)) {
    require(pemo::test::read_bytes(folder / kOverlayBackupFileName) == bytes);
  }
}

// The pages' saves take only a JSON object, and what they accept reads back as it was given.
void check_saves(std::string_view bytes) {
  const fs::path folder = saved_folder();
  const auto overlay = write_companion_overlay(folder, bytes);
  require(overlay.has_value() == is_json_object(bytes));
  if (!overlay) check_refusal(overlay.error());
  if (overlay) check_read(folder / kOverlayFileName, kOverlayLimit, bytes);
  const auto pack = import_companion_pack_file(folder, kPackName, bytes);
  require(pack.has_value() == is_json_object(bytes));
  if (!pack) check_refusal(pack.error());
  if (pack) check_read(folder / kPacksFolderName / kPackName, kPackLimit, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = static_cast<std::uint8_t>(data[0] % 3U);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the engine hands over raw bytes
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  scratch().fresh();
  fs::create_directories(found_folder() / kPacksFolderName);
  const fs::path folder = found_folder();
  switch (kind) {
    case 0:
      pemo::test::put_bytes(folder / kOverlayFileName, bytes);
      check_read(folder / kOverlayFileName, kOverlayLimit, bytes);
      break;
    case 1:
      pemo::test::put_bytes(folder / kScriptFileName, bytes);
      check_read(folder / kScriptFileName, kScriptLimit, bytes);
      break;
    default:
      pemo::test::put_bytes(folder / kPacksFolderName / kPackName, bytes);
      check_read(folder / kPacksFolderName / kPackName, kPackLimit, bytes);
      break;
  }
  check_snapshot(kind, bytes);
  if (kind == 0) check_menu_change(bytes);
  check_saves(bytes);
  return 0;
}

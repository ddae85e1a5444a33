// The four changes the pages make to the companion files (save the overlay, import a pack, delete
// a pack, reset the overlay). Each checks its input, writes through the atomic writer and answers
// the new change stamp. Contents are stored exactly as received.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "companion_store/companion_file_io.hpp"

namespace pemo::companion_store {

inline constexpr std::string_view kOverlayTooLarge = "companion custom overlay exceeds 128 KiB limit";
inline constexpr std::string_view kOverlayNotObject = "companion custom overlay must be a JSON object";
inline constexpr std::string_view kInvalidPackName = "invalid .pemopack.json filename";
inline constexpr std::string_view kPackTooLarge = "tone pack exceeds 64 KiB limit";
inline constexpr std::string_view kPackNotObject = "tone pack must be a JSON object";

// Fails with the size text over 131,072 bytes (before parsing), the parser's text for malformed
// JSON, the object text for any other value. A damaged overlay in place is set aside first.
[[nodiscard]] FileResult<std::string> write_companion_overlay(const std::filesystem::path& folder,
                                                              std::string_view json_text);

// "mood", "mood.json" and " mood.pemopack.json " all become "mood.pemopack.json"; the result
// still has to satisfy the pack name rule.
[[nodiscard]] std::string normalise_pack_filename(std::string_view given);

[[nodiscard]] FileResult<std::string> import_companion_pack_file(const std::filesystem::path& folder,
                                                                 std::string_view filename, std::string_view content);

// The name is taken as given; a pack that is not there counts as deleted.
[[nodiscard]] FileResult<std::string> delete_companion_pack_file(const std::filesystem::path& folder,
                                                                 std::string_view filename);

// Moves the overlay aside as companion.custom.backup.json, whatever it holds; no overlay, nothing
// to move. Any other failure keeps the overlay where it was.
[[nodiscard]] FileResult<std::string> reset_companion_overlay_file(const std::filesystem::path& folder);

// Renames the overlay to the backup name. Not found counts as done.
[[nodiscard]] FileResult<void> move_overlay_to_backup(const std::filesystem::path& folder);

// Before a new overlay replaces one that is damaged (unreadable, too large, not a regular file,
// not UTF-8, not a JSON object), the damaged one is moved to the backup name and one line on
// standard error says where it went. A usable or missing overlay stays as it is.
[[nodiscard]] FileResult<void> set_damaged_overlay_aside(const std::filesystem::path& folder);

}  // namespace pemo::companion_store

#include "companion_store/companion_overlay_files.hpp"

#include <cerrno>

#include "companion_store/companion_packs.hpp"
#include "companion_store/companion_stamp.hpp"
#include "core/diagnostics.hpp"
#include "core/json_parse.hpp"
#include "core/unicode.hpp"

namespace pemo::companion_store {

namespace {

// The text must be one JSON object: the parser's message, else `not_object`.
FileResult<void> require_json_object(std::string_view text, std::string_view not_object) {
  const auto value = core::json::parse(text);
  if (!value) return std::unexpected(FileError{FileErrorKind::invalid_data, value.error()});
  if (!value->is_object()) return std::unexpected(FileError{FileErrorKind::invalid_data, std::string(not_object)});
  return {};
}

FileError invalid_pack_name() { return {FileErrorKind::invalid_input, std::string(kInvalidPackName)}; }

// A pack that is not there, or a data folder or `packs` folder that is not there, is gone already.
FileResult<void> remove_pack(const std::filesystem::path& folder, std::string_view name) {
  auto data = core::OwnFolder::open(folder);
  if (!data && data.error().error_number == ENOENT) return {};
  if (!data) return std::unexpected(folder_file_error(std::move(data.error())));
  auto packs = data->subfolder(kPacksFolderName, core::FolderCreation::existing);
  if (!packs && packs.error().error_number == ENOENT) return {};
  if (!packs) return std::unexpected(folder_file_error(std::move(packs.error())));
  if (auto removed = packs->remove_file(name); !removed) return std::unexpected(folder_file_error(removed.error()));
  return {};
}

}  // namespace

FileResult<std::string> write_companion_overlay(const std::filesystem::path& folder, std::string_view json_text) {
  if (json_text.size() > kOverlayLimit) {
    return std::unexpected(FileError{FileErrorKind::invalid_data, std::string(kOverlayTooLarge)});
  }
  if (auto object = require_json_object(json_text, kOverlayNotObject); !object) {
    return std::unexpected(std::move(object.error()));
  }
  if (auto aside = set_damaged_overlay_aside(folder); !aside) return std::unexpected(std::move(aside.error()));
  if (auto written = write_companion_file(folder / kOverlayFileName, json_text, core::WriteMode::replace); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return compute_companion_config_stamp(folder);
}

std::string normalise_pack_filename(std::string_view given) {
  std::string name(core::unicode::trim(given));
  if (name.ends_with(kPackSuffix)) return name;
  if (name.ends_with(".json")) name.resize(name.size() - 5);
  return name + std::string(kPackSuffix);
}

FileResult<std::string> import_companion_pack_file(const std::filesystem::path& folder, std::string_view filename,
                                                   std::string_view content) {
  const std::string name = normalise_pack_filename(filename);
  if (!validate_pack_filename(name)) return std::unexpected(invalid_pack_name());
  if (content.size() > kPackLimit) {
    return std::unexpected(FileError{FileErrorKind::invalid_data, std::string(kPackTooLarge)});
  }
  if (auto object = require_json_object(content, kPackNotObject); !object) {
    return std::unexpected(std::move(object.error()));
  }
  auto packs = open_companion_folder(folder, CompanionFolder::packs);
  if (!packs) return std::unexpected(std::move(packs.error()));
  if (auto written = write_companion_file(*packs, name, content, core::WriteMode::replace); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return compute_companion_config_stamp(folder);
}

FileResult<std::string> delete_companion_pack_file(const std::filesystem::path& folder, std::string_view filename) {
  if (!validate_pack_filename(filename)) return std::unexpected(invalid_pack_name());
  if (auto removed = remove_pack(folder, filename); !removed) return std::unexpected(std::move(removed.error()));
  return compute_companion_config_stamp(folder);
}

FileResult<void> move_overlay_to_backup(const std::filesystem::path& folder) {
  auto data = core::OwnFolder::open(folder);
  if (!data && data.error().error_number == ENOENT) return {};
  if (!data) return std::unexpected(folder_file_error(std::move(data.error())));
  if (auto moved = data->rename_file(kOverlayFileName, kOverlayBackupFileName, true);
      !moved && moved.error().error_number != ENOENT) {
    return std::unexpected(folder_file_error(std::move(moved.error())));
  }
  return {};
}

FileResult<void> set_damaged_overlay_aside(const std::filesystem::path& folder) {
  const auto text = read_companion_file_limited(folder / kOverlayFileName, kOverlayLimit);
  if (!text && text.error().kind == FileErrorKind::not_found) return {};
  std::string damage;
  if (!text) {
    damage = text.error().text;
  } else if (auto object = require_json_object(*text, kOverlayNotObject); !object) {
    damage = object.error().text;
  } else {
    return {};
  }
  if (auto moved = move_overlay_to_backup(folder); !moved) return moved;
  core::diagnostic("Companion", (folder / kOverlayFileName).string() + " is damaged (" + damage + "); set aside as " +
                                    (folder / kOverlayBackupFileName).string());
  return {};
}

FileResult<std::string> reset_companion_overlay_file(const std::filesystem::path& folder) {
  if (auto moved = move_overlay_to_backup(folder); !moved) return std::unexpected(std::move(moved.error()));
  return compute_companion_config_stamp(folder);
}

}  // namespace pemo::companion_store

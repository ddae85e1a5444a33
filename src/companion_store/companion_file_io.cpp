#include "companion_store/companion_file_io.hpp"

#include <unistd.h>
#include <cerrno>

#include "core/unicode.hpp"

namespace pemo::companion_store {

namespace {

FileError read_error(core::ReadError e) {
  switch (e.kind) {
    case core::ReadFailure::not_found:
      return {FileErrorKind::not_found, std::move(e.text)};
    case core::ReadFailure::not_regular:
    case core::ReadFailure::too_large:
      return {FileErrorKind::invalid_data, std::string(kNotRegularWithinLimit)};
    case core::ReadFailure::grew_past_cap:
      return {FileErrorKind::invalid_data, std::string(kExceedsLimit)};
    case core::ReadFailure::cannot_open:
    case core::ReadFailure::read_failed:
      break;
  }
  return {FileErrorKind::system, std::move(e.text)};
}

}  // namespace

FileError system_file_error(int error_number, std::string text) {
  switch (error_number) {
    case ENOENT:
      return {FileErrorKind::not_found, std::move(text)};
    case EEXIST:
      return {FileErrorKind::already_exists, std::move(text)};
    default:
      return {FileErrorKind::system, std::move(text)};
  }
}

FileResult<std::string> read_companion_file_limited(const std::filesystem::path& path, std::size_t limit) {
  auto bytes = core::read_regular_file_within(path, limit);
  if (!bytes) return std::unexpected(read_error(std::move(bytes.error())));
  if (const auto valid = core::unicode::valid_utf8_prefix(*bytes); valid != bytes->size()) {
    return std::unexpected(
        FileError{FileErrorKind::invalid_data, "invalid UTF-8 sequence at byte " + std::to_string(valid)});
  }
  return std::move(*bytes);
}

std::atomic<std::uint64_t>& companion_temp_counter() {
  static std::atomic<std::uint64_t> counter{0};
  return counter;
}

std::string next_companion_temp_name(std::atomic<std::uint64_t>& counter) {
  const std::uint64_t n = counter.fetch_add(1, std::memory_order_relaxed);
  return ".pemo-companion-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
}

core::AtomicWriteOptions companion_write_options(core::WriteMode mode, std::atomic<std::uint64_t>& counter) {
  core::AtomicWriteOptions options;
  options.temp_name = [&counter](std::string_view, unsigned) { return next_companion_temp_name(counter); };
  options.max_attempts = kMaxTempNames;
  options.mode = mode;
  return options;
}

FileError folder_file_error(core::FolderError error) {
  return system_file_error(error.error_number, std::move(error.text));
}

FileResult<core::OwnFolder> open_companion_folder(const std::filesystem::path& folder, CompanionFolder which) {
  auto data = core::OwnFolder::open(folder, core::FolderCreation::create);
  if (!data) return std::unexpected(folder_file_error(std::move(data.error())));
  if (which == CompanionFolder::data) return std::move(*data);
  auto packs = data->subfolder(kPacksFolderName, core::FolderCreation::create);
  if (!packs) return std::unexpected(folder_file_error(std::move(packs.error())));
  return std::move(*packs);
}

FileResult<void> write_companion_file(const core::OwnFolder& folder, std::string_view name, std::string_view bytes,
                                      core::WriteMode mode) {
  if (auto written = core::write_file_atomically(folder, name, bytes, companion_write_options(mode)); !written) {
    return std::unexpected(FileError{FileErrorKind::system, std::move(written.error())});
  }
  return {};
}

FileResult<void> write_companion_file(const std::filesystem::path& path, std::string_view bytes, core::WriteMode mode) {
  if (!path.has_parent_path() || !path.has_filename()) {
    return std::unexpected(FileError{FileErrorKind::invalid_input, std::string(kInvalidInputText)});
  }
  auto folder = open_companion_folder(path.parent_path(), CompanionFolder::data);
  if (!folder) return std::unexpected(std::move(folder.error()));
  return write_companion_file(*folder, path.filename().string(), bytes, mode);
}

}  // namespace pemo::companion_store

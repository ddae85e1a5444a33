#include "companion_store/companion_config.hpp"

#include "companion_store/default_companion_script.hpp"
#include "core/json_parse.hpp"

namespace pemo::companion_store {

FileResult<std::string> ensure_companion_config(bool& seeded, const std::filesystem::path& folder) {
  const auto path = folder / kScriptFileName;
  auto text = read_companion_file_limited(path, kScriptLimit);
  if (text) {
    seeded = true;
    return text;
  }
  if (text.error().kind == FileErrorKind::not_found && !seeded) {
    if (auto written = write_companion_file(path, default_companion_script(), core::WriteMode::create_only); !written) {
      return std::unexpected(std::move(written.error()));
    }
    seeded = true;
    return read_companion_file_limited(path, kScriptLimit);
  }
  // A file that is there but unusable counts as seen: the default must not replace it later.
  if (text.error().kind == FileErrorKind::invalid_data) seeded = true;
  return text;
}

bool read_companion_enabled_flag(const std::filesystem::path& folder) {
  const auto text = read_companion_file_limited(folder / kEnabledFlagFileName, kEnabledFlagLimit);
  if (!text) return text.error().kind == FileErrorKind::not_found;
  const auto value = core::json::parse(*text);
  return value && value->is_boolean() && value->get<bool>();
}

std::string_view companion_enabled_text(bool on) { return on ? "true" : "false"; }

FileResult<void> write_companion_enabled_flag(const std::filesystem::path& folder, bool on) {
  return write_companion_file(folder / kEnabledFlagFileName, companion_enabled_text(on), core::WriteMode::replace);
}

}  // namespace pemo::companion_store

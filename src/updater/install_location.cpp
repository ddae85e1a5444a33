#include "updater/install_location.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <system_error>

#include "core/unicode.hpp"

namespace pemo::updater {

std::optional<std::filesystem::path> app_bundle_location() {
  std::error_code ec;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return bundle_of_executable(executable);
}

std::optional<std::filesystem::path> bundle_of_executable(const std::filesystem::path& executable) {
  const auto macos = executable.parent_path();
  const auto contents = macos.parent_path();
  const auto bundle = contents.parent_path();
  if (macos.filename() != "MacOS" || contents.filename() != "Contents") return std::nullopt;
  if (core::unicode::to_ascii_lower(bundle.extension().string()) != ".app") return std::nullopt;
  return bundle;
}

bool can_write_install_location(const std::optional<std::filesystem::path>& bundle) {
  if (!bundle) return true;
  if (core::unicode::to_valid_utf8(bundle->string()).find("AppTranslocation") != std::string::npos) return false;
  const auto parent = bundle->parent_path();
  if (parent.empty() || parent == *bundle) return false;
  const auto probe = parent / (".pemo_update_write_probe_" + std::to_string(::getpid()));
  std::FILE* file = std::fopen(probe.c_str(), "wx");  // fails when the file already exists
  if (file == nullptr) return false;
  std::fclose(file);
  std::error_code ignored;
  std::filesystem::remove(probe, ignored);
  return true;
}

}  // namespace pemo::updater

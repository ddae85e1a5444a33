#include "companion_store/companion_packs.hpp"

#include <set>
#include <system_error>

#include "companion_store/companion_file_io.hpp"

namespace pemo::companion_store {

bool is_pack_filename_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

bool validate_pack_filename(std::string_view name) {
  if (name.size() < kMinPackNameBytes || name.size() > kMaxPackNameBytes) return false;
  if (!name.ends_with(kPackSuffix) || name.front() == '.') return false;
  if (name.find_first_of("/\\") != std::string_view::npos || name.find("..") != std::string_view::npos) return false;
  const auto stem = name.substr(0, name.size() - kPackSuffix.size());
  for (const char c : stem) {
    if (!is_pack_filename_char(c)) return false;
  }
  return true;
}

std::vector<std::string> list_companion_packs(const std::filesystem::path& folder) {
  // Only the first 24 names are ever kept, however many entries the folder holds.
  std::set<std::string> first;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder / kPacksFolderName, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!validate_pack_filename(name)) continue;
    first.insert(std::move(name));
    if (first.size() > kMaxListedPacks) first.erase(std::prev(first.end()));
  }
  return {first.begin(), first.end()};
}

}  // namespace pemo::companion_store

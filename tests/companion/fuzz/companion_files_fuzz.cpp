// Fuzzes every reader of the companion files with the bytes another program (or a damaged disk)
// could leave: the overlay, a pack, the script and the on/off flag, read from real files and sent
// as the pages would. Whatever the bytes, each operation answers a value or an error with a text,
// writes only what it accepted, and never loses an overlay it could not read.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "companion/companion_config.hpp"
#include "companion/companion_overlay_files.hpp"
#include "companion/companion_packs.hpp"
#include "companion/companion_selection.hpp"
#include "companion/companion_snapshot.hpp"
#include "core/json_parse.hpp"
#include "core/unicode.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pemo::companion;

void require(bool holds) {
  if (!holds) std::abort();
}

// A memory-backed folder where there is one: every write is flushed to the disk, which on a real
// disk would leave the run only a few hundred inputs. Removed when the run ends.
struct FuzzFolder {
  fs::path dir;
  FuzzFolder() {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string tmpl = (base / "pemo-companion-fuzz-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
  }
  ~FuzzFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const fs::path& folder() {
  static const FuzzFolder instance;
  return instance.dir;
}

void put(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool is_json_object(std::string_view text) {
  const auto v = pemo::core::json::parse(text);
  return v && v->is_object();
}

void check_pack_names(std::string_view bytes) {
  const auto name = normalise_pack_filename(bytes);
  if (validate_pack_filename(name)) {
    require(name.ends_with(kPackSuffix) && name.find('/') == std::string::npos && name.front() != '.');
  }
}

// The overlay as the pages send it: stored byte for byte when accepted, else nothing changes.
void check_overlay_save(std::string_view bytes) {
  fs::remove_all(folder());
  const auto saved = write_companion_overlay(folder(), bytes);
  require(saved.has_value() == (bytes.size() <= kOverlayLimit && is_json_object(bytes)));
  if (saved) require(bytes_of(folder() / kOverlayFileName) == bytes);
  if (!saved) require(!saved.error().text.empty() && !fs::exists(folder() / kOverlayFileName));
}

// The overlay as found on disk: the menus read it, and a menu choice keeps unreadable bytes.
void check_overlay_on_disk(std::string_view bytes) {
  fs::remove_all(folder());
  put(folder() / kOverlayFileName, bytes);
  (void)read_companion_selection(folder());
  const auto updated = update_companion_selection(folder(), {"fox_gentle", "lively", true, 1'700'000'000'000});
  if (!updated) return;
  const auto written = bytes_of(folder() / kOverlayFileName);
  require(is_json_object(written));
  require(parse_companion_selection(*pemo::core::json::parse(written)) == *updated);
  const auto kept = read_companion_file_limited(folder() / kOverlayFileName, kOverlayLimit);
  const bool was_usable =
      bytes.size() <= kOverlayLimit && pemo::core::unicode::is_valid_utf8(bytes) && is_json_object(bytes);
  if (!was_usable) require(bytes_of(folder() / kOverlayBackupFileName) == bytes);
  require(kept.has_value());
}

// A pack imported, and the same bytes met as a pack, a script and a flag by the snapshot.
void check_pack_and_snapshot(std::string_view bytes) {
  fs::remove_all(folder());
  const auto imported = import_companion_pack_file(folder(), "fuzz", bytes);
  require(imported.has_value() == (bytes.size() <= kPackLimit && is_json_object(bytes)));
  put(folder() / kPacksFolderName / "raw.pemopack.json", bytes);
  put(folder() / kScriptFileName, bytes);
  put(folder() / kEnabledFlagFileName, bytes);
  (void)read_companion_enabled_flag(folder());
  bool seeded = false;
  const auto snapshot = load_companion_snapshot(seeded, folder());
  require(seeded);
  if (!snapshot) return;
  require(pemo::core::unicode::is_valid_utf8(pemo::core::json::to_json(*snapshot)));
  for (const auto& pack : snapshot->external_packs) require(pack.content.size() <= kPackLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_pack_names(bytes);
  check_overlay_save(bytes);
  check_overlay_on_disk(bytes);
  check_pack_and_snapshot(bytes);
  return 0;
}

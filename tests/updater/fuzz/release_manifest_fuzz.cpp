// Fuzzes what a manifest endpoint sends: the positioned JSON reader, the release-manifest reader
// and the evaluation that turns a manifest into an offer. Any input must end in a manifest or a
// complaint that names its line and column, and every offer must survive its own JSON forms.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json_parse.hpp"
#include "updater/app_update_info.hpp"
#include "updater/manifest_evaluation.hpp"
#include "updater/release_manifest.hpp"
#include "updater/update_hosting.hpp"

namespace {

using namespace pemo::updater;

void require(bool holds) {
  if (!holds) std::abort();
}

void check_offer(const ManifestOutcome& outcome) {
  if (!outcome || !*outcome) return;
  const std::string json = pemo::core::json::to_json(**outcome);
  const auto parsed = pemo::core::json::parse(json);
  require(parsed.has_value());
  const auto read = pemo::core::json::read_value<AppUpdateInfo>(*parsed);
  require(read.has_value() && pemo::core::json::to_json(*read) == json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto manifest = read_wire_manifest(text);
  if (!manifest) require(manifest.error().find(" at line ") != std::string::npos);

  // A first-party endpoint (rollback allowed, release-hosted URLs trusted) and a third-party one.
  const ManifestContext first_party{kCurrentVersion,
                                    kPlatformKey,
                                    pemo::prefs::ReleaseChannel::beta,
                                    42,
                                    true,
                                    "https://github.com/pemo-desk/pemo-desk-buddy/releases/latest/download/latest.json",
                                    {}};
  const ManifestContext third_party{kCurrentVersion,
                                    kPlatformKey,
                                    pemo::prefs::ReleaseChannel::stable,
                                    7,
                                    false,
                                    "https://updates.example.com/pemo/latest.json",
                                    {}};
  check_offer(evaluate_update_manifest(text, first_party));
  check_offer(evaluate_update_manifest(text, third_party));
  return 0;
}

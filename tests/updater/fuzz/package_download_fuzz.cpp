// Fuzzes what a package host sends: the Content-Length text and the body in chunks of any size,
// taken by the package receiver under a small cap. Whatever arrives, no more than the cap reaches
// the sink, a refusal is the size refusal, and the progress never runs backwards or past 100 %.
//
// Input: the Content-Length text up to the first line feed ("-" for none), then one byte giving
// the chunk size (0 means 1), then the body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "updater/package_download.hpp"

namespace {

using namespace pemo::updater;

constexpr std::uint64_t kCap = 4096;

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto line_end = input.find('\n');
  if (line_end == std::string_view::npos || line_end + 1 >= input.size()) return 0;
  const auto length_text = input.substr(0, line_end);
  const std::size_t chunk = std::max<std::size_t>(1, static_cast<unsigned char>(input[line_end + 1]));
  auto body = input.substr(line_end + 2);

  std::uint64_t last_total = 0;
  std::uint64_t kept = 0;
  std::optional<std::uint8_t> last_percent;
  const auto sink = [&kept](std::string_view piece) -> std::expected<void, std::string> {
    kept += piece.size();
    return {};
  };
  PackageReceiver receiver(
      kCap,
      [&](const UpdateProgress& p) {
        require(p.phase == InstallPhase::downloading);
        require(p.downloaded_bytes > last_total && p.downloaded_bytes <= kCap);
        require(!p.percent || *p.percent <= 100);
        require(!last_percent || !p.percent || *p.percent >= *last_percent);
        require(p.total_bytes == receiver.declared_length());
        last_total = p.downloaded_bytes;
        last_percent = p.percent;
      },
      sink);
  bool going = receiver.start(length_text == "-" ? std::nullopt : std::optional(length_text));
  while (going && !body.empty()) {
    going = receiver.add(body.substr(0, chunk));
    body.remove_prefix(std::min(chunk, body.size()));
  }
  if (const auto& failure = receiver.failure()) require(failure->code == "ARCHIVE_TOO_LARGE");
  require(going == !receiver.failure().has_value());
  require(kept <= kCap && kept == last_total && kept == receiver.total());
  return 0;
}

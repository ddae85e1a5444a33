// Downloads one installer package as it arrives into a sink (the staging file): https sources
// only, the declared length and the running total held to a hard cap while the body streams, with
// or without a length, a progress event per received chunk. No more than one chunk is ever held.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>

#include "net/http_client.hpp"
#include "updater/install_records.hpp"

namespace pemo::updater {

// 180 MiB; exactly this many bytes are allowed.
inline constexpr std::uint64_t kMaxPackageBytes = 188'743'680;

using ProgressSink = std::function<void(const UpdateProgress&)>;
// Takes each chunk within the cap; the error (the system's text) ends the download as a staging
// failure.
using PackageSink = std::function<std::expected<void, std::string>(std::string_view chunk)>;

// Takes one response body as it arrives: the declared length first, then the chunks in order,
// each handed to the sink. Reports "downloading" progress per chunk; refuses past the cap without
// handing on the chunk.
class PackageReceiver {
 public:
  PackageReceiver(std::uint64_t cap, ProgressSink progress, PackageSink sink);

  // The Content-Length header's text, if the response has one. False when it declares more than
  // the cap; the failure then says so.
  [[nodiscard]] bool start(std::optional<std::string_view> content_length);
  // False once the total passes the cap or the sink fails.
  [[nodiscard]] bool add(std::string_view chunk);

  [[nodiscard]] const std::optional<InstallFailure>& failure() const { return failure_; }
  [[nodiscard]] std::optional<std::uint64_t> declared_length() const { return length_; }
  [[nodiscard]] std::uint64_t total() const { return total_; }

 private:
  std::uint64_t cap_;
  ProgressSink progress_;
  PackageSink sink_;
  std::optional<std::uint64_t> length_;
  std::uint64_t total_ = 0;
  std::optional<InstallFailure> failure_;
};

// A Content-Length text as a number: nothing when it is not one; a number too large for 64 bits
// reads as the largest (it is over any cap).
[[nodiscard]] std::optional<std::uint64_t> parse_content_length(std::string_view text);

// GETs `source` with `client` (no header of ours is added) into `sink`; the package's size.
[[nodiscard]] std::expected<std::uint64_t, InstallFailure> download_update_package(
    std::string_view source, net::Client& client, std::uint64_t cap, const ProgressSink& progress,
    const PackageSink& sink, std::stop_token stop);

}  // namespace pemo::updater

// Downloads one installer package into memory: https sources only, the declared length and the
// running total held to a hard cap, a progress event per received chunk, nothing on disk.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "net/http_client.hpp"
#include "updater/install_records.hpp"

namespace pemo::updater {

// 180 MiB; exactly this many bytes are allowed.
inline constexpr std::uint64_t kMaxPackageBytes = 188'743'680;
// The buffer reserved when the response declares no length (a smaller cap reserves the cap).
inline constexpr std::size_t kReserveWithoutLength = std::size_t{8} << 20U;

using ProgressSink = std::function<void(const UpdateProgress&)>;
using Package = std::vector<std::uint8_t>;

// Takes one response body as it arrives: the declared length first, then the chunks in order.
// Reports "downloading" progress per chunk; refuses past the cap without keeping the chunk.
class PackageReceiver {
 public:
  PackageReceiver(std::uint64_t cap, ProgressSink progress);

  // The Content-Length header's text, if the response has one. False when it declares more than
  // the cap; the failure then says so.
  [[nodiscard]] bool start(std::optional<std::string_view> content_length);
  // False once the total passes the cap.
  [[nodiscard]] bool add(std::string_view chunk);

  [[nodiscard]] const std::optional<InstallFailure>& failure() const { return failure_; }
  [[nodiscard]] std::optional<std::uint64_t> declared_length() const { return length_; }
  [[nodiscard]] Package take() { return std::move(bytes_); }

 private:
  std::uint64_t cap_;
  ProgressSink progress_;
  std::optional<std::uint64_t> length_;
  std::uint64_t total_ = 0;
  Package bytes_;
  std::optional<InstallFailure> failure_;
};

// A Content-Length text as a number: nothing when it is not one; a number too large for 64 bits
// reads as the largest (it is over any cap).
[[nodiscard]] std::optional<std::uint64_t> parse_content_length(std::string_view text);

// GETs `source` with `client` (no header of ours is added).
[[nodiscard]] std::expected<Package, InstallFailure> download_update_package(std::string_view source,
                                                                             net::Client& client, std::uint64_t cap,
                                                                             const ProgressSink& progress,
                                                                             std::stop_token stop);

}  // namespace pemo::updater

#include "updater/package_download.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/unicode.hpp"
#include "updater/update_endpoints.hpp"
#include "updater/updater_texts.hpp"

namespace pemo::updater {

namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

InstallFailure failed(std::string_view code, std::string_view prefix, std::string_view detail = {}) {
  return {std::string(code), std::string(prefix) + std::string(detail)};
}

std::optional<std::uint8_t> percent_of(std::uint64_t total, std::optional<std::uint64_t> length) {
  if (!length || *length == 0) return std::nullopt;
  const std::uint64_t scaled = total > kMax64 / 100U ? kMax64 : total * 100U;
  return static_cast<std::uint8_t>(std::min<std::uint64_t>(100U, scaled / *length));
}

}  // namespace

std::optional<std::uint64_t> parse_content_length(std::string_view text) {
  const auto digits = core::unicode::trim(text);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) return kMax64;
  return value;
}

PackageReceiver::PackageReceiver(std::uint64_t cap, ProgressSink progress, PackageSink sink)
    : cap_(cap), progress_(std::move(progress)), sink_(std::move(sink)) {}

bool PackageReceiver::start(std::optional<std::string_view> content_length) {
  if (content_length) length_ = parse_content_length(*content_length);
  if (length_ && *length_ > cap_) {
    failure_ = failed(texts::kArchiveTooLargeCode, texts::kArchiveTooLarge);
    return false;
  }
  return true;
}

bool PackageReceiver::add(std::string_view chunk) {
  if (failure_) return false;
  total_ = chunk.size() > kMax64 - total_ ? kMax64 : total_ + chunk.size();
  if (total_ > cap_) {
    failure_ = failed(texts::kArchiveTooLargeCode, texts::kArchiveTooLarge);
    return false;
  }
  if (auto kept = sink_(chunk); !kept) {
    failure_ = failed(texts::kStagingIoErrorCode, kept.error());
    return false;
  }
  if (progress_) progress_({InstallPhase::downloading, total_, length_, percent_of(total_, length_)});
  return true;
}

std::expected<std::uint64_t, InstallFailure> download_update_package(std::string_view source, net::Client& client,
                                                                     std::uint64_t cap, const ProgressSink& progress,
                                                                     const PackageSink& sink, std::stop_token stop) {
  if (!is_https_url(source))
    return std::unexpected(failed(texts::kInsecureDownloadCode, texts::kInsecureDownloadPrefix, source));
  net::Request request;
  request.url = std::string(source);
  PackageReceiver receiver(cap, progress, sink);
  std::uint16_t status = 0;
  bool accepted = false;
  const auto on_head = [&](const net::ResponseHead& head) {
    status = head.status;
    accepted = status >= 200 && status <= 299 && receiver.start(head.header("Content-Length"));
  };
  const auto on_chunk = [&](std::string_view chunk) { return accepted && receiver.add(chunk); };
  const auto sent = client.send(request, on_head, on_chunk, std::move(stop));
  if (!sent && !sent.error().head_received) {
    return std::unexpected(failed(texts::kDownloadFailedCode, texts::kDownloadFailedPrefix, sent.error().description));
  }
  if (status < 200 || status > 299) {
    return std::unexpected(
        failed(texts::kDownloadHttpErrorCode, texts::kDownloadHttpErrorPrefix, std::to_string(status)));
  }
  if (receiver.failure()) return std::unexpected(*receiver.failure());
  if (!sent) return std::unexpected(failed(texts::kStreamInterruptedCode, sent.error().description));
  return receiver.total();
}

}  // namespace pemo::updater

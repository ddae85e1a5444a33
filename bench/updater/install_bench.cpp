// Whole-install figures against the loopback TLS mock: a 150 MB package downloaded, verified
// against a key made for the run and staged, timed end to end (MB/s), with the process's peak
// resident size over the install (the package streams to the staging file; only the signature
// check maps it); then a 200 MB body sent without a length, which must stop at the 180 MiB cap
// with the peak resident size flat (target: within 16 MiB of the figure before). The mock makes
// the body as it sends it, so only the install could hold the package. Prints its figures;
// asserts nothing.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "doubles/sim_process_launcher.hpp"
#include "process_status.hpp"
#include "support/minisign_key.hpp"
#include "support/mock_http_server.hpp"
#include "support/unique_temp_dir.hpp"
#include "updater/app_updater.hpp"

namespace {

constexpr std::size_t kPackageBytes = 150'000'000;
constexpr std::size_t kEndlessBytes = 200U << 20U;
constexpr std::size_t kPiece = 1U << 20U;

// Piece i of the package: the same bytes for the signer and the mock.
std::string piece(std::size_t index, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t j = 0; j < size; ++j) bytes[j] = static_cast<char>((index * 31U + j * 7U) & 0xFFU);
  return bytes;
}

std::size_t pieces() { return (kPackageBytes + kPiece - 1) / kPiece; }
std::size_t piece_size(std::size_t i) { return std::min(kPiece, kPackageBytes - i * kPiece); }

using pemo::bench::status_kib;

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

}  // namespace

int main() {
  using namespace pemo;
  const test::MinisignKey key;
  test::UniqueTempDir dir("pemo-install-bench");
  const auto package_file = dir.path() / "package.run";
  {
    std::ofstream out(package_file, std::ios::binary);
    for (std::size_t i = 0; i < pieces(); ++i) out << piece(i, piece_size(i));
  }
  const auto signature = key.sign_file(package_file);
  std::filesystem::remove(package_file);

  test::MockHttpServer host(test::MockHttpServer::Tls::on);
  test::ScriptedReply reply;
  reply.headers = {{"Content-Length", std::to_string(kPackageBytes)}};
  reply.generator = [i = std::size_t{0}]() mutable -> std::optional<std::string> {
    if (i == pieces()) return std::nullopt;
    auto bytes = piece(i, piece_size(i));
    ++i;
    return bytes;
  };
  host.push(reply);
  test::ScriptedReply endless;  // no Content-Length: the cap must hold while the body streams
  endless.generator = [i = std::size_t{0}]() mutable -> std::optional<std::string> {
    if (i == kEndlessBytes / kPiece) return std::nullopt;
    return piece(i++, kPiece);
  };
  host.push(endless);
  host.push(endless);  // the direct client's retry

  updater::AppUpdateInfo offer;
  offer.version = "2.2.0";
  offer.download_url = host.base_url() + "/package.run";
  offer.signature = signature;
  offer.fallback_browser_url = host.base_url() + "/project/#download";
  updater::OfferLedger offers;
  offers.remember(offer);
  const updater::ReleaseAccess access{updater::hosting_under_origin(host.base_url()),
                                      test::MockHttpServer::ca_bundle_file(),
                                      [&key](std::string_view name) -> std::optional<std::string> {
                                        if (name == "PEMO_UPDATER_PUBKEY") return key.public_key_text();
                                        return std::nullopt;
                                      }};
  const core::SystemClock clock;
  pemo::doubles::SimProcessLauncher launcher;
  std::size_t events = 0;
  const updater::InstallEnvironment env{.access = access,
                                        .clock = clock,
                                        .stop = {},
                                        .offers = offers,
                                        .launcher = launcher,
                                        .local_data_dir = dir.path() / "local",
                                        .bundle = std::nullopt,
                                        .progress = [&events](const updater::UpdateProgress&) { ++events; },
                                        .exit_after_launch = [] {},
                                        .limits = {}};

  std::ofstream("/proc/self/clear_refs") << "5";  // the peak counts from here
  const long before_kib = status_kib("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  const auto result = updater::download_and_install_update(offer, env);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peak_kib = status_kib("VmHWM:");

  const double package_mib = static_cast<double>(kPackageBytes) / (1U << 20U);
  const double package_mb = static_cast<double>(kPackageBytes) / 1e6;
  std::printf("install of a %.0f MB package over loopback TLS: %s in %.2f s, %.1f MB/s, %zu progress events\n",
              package_mb, result.ok ? "staged and started" : result.message.c_str(), seconds, package_mb / seconds,
              events);
  std::printf("peak resident %.1f MiB (before %.1f MiB); target <= package + 32 MiB = %.1f MiB\n", mib(peak_kib),
              mib(before_kib), package_mib + 32.0);

  offers.remember(offer);
  std::ofstream("/proc/self/clear_refs") << "5";
  const long endless_before_kib = status_kib("VmRSS:");
  const auto capped = updater::download_and_install_update(offer, env);
  const long endless_peak_kib = status_kib("VmHWM:");
  std::printf("200 MiB without a length: %s; peak resident %.1f MiB (before %.1f MiB, +%.1f MiB); target +16 MiB\n",
              capped.error_code.value_or("no error").c_str(), mib(endless_peak_kib), mib(endless_before_kib),
              mib(endless_peak_kib - endless_before_kib));
  return result.ok && capped.error_code == "ARCHIVE_TOO_LARGE" ? 0 : 1;
}

#include "updater/client_pair.hpp"

namespace pemo::updater {

std::expected<ClientPair, std::string> build_client_pair(const ReleaseAccess& access, net::Timeouts timeouts,
                                                         long max_redirects, const core::Clock& clock) {
  net::ClientOptions options;
  options.timeouts = timeouts;
  options.proxy = net::ProxyMode::system;
  options.ca_bundle_file = access.ca_bundle_file;
  auto proxied = net::Client::create(options, clock);
  if (!proxied) return std::unexpected(std::move(proxied.error().description));
  proxied->set_max_redirects(max_redirects);
  options.proxy = net::ProxyMode::direct;
  auto direct = net::Client::create(options, clock);
  ClientPair pair{std::move(*proxied), std::nullopt};
  if (direct) {
    direct->set_max_redirects(max_redirects);
    pair.direct.emplace(std::move(*direct));
  }
  return pair;
}

}  // namespace pemo::updater

// The one HTTP client of the program (model service, release hosting): one request at a time on
// libcurl, with the wait for the reply head, the gaps between body reads and the whole exchange
// bounded separately, the body handed over chunk by chunk, and a stop token that cancels the
// request. Only http and https are spoken; plain http only to this machine or a private network;
// redirects only to https. It never writes headers or bodies anywhere.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.hpp"

namespace pemo::net {

// Zero leaves a bound off.
struct Timeouts {
  std::chrono::milliseconds connect{0};
  std::chrono::milliseconds head{0};      // from the start until the reply head is complete
  std::chrono::milliseconds read_gap{0};  // between two body reads, once the head is in
  std::chrono::milliseconds total{0};     // the whole exchange, body included
};

inline constexpr long kDefaultMaxRedirects = 10;

// `system` follows the standard proxy environment variables; `direct` ignores them.
enum class ProxyMode : std::uint8_t { system, direct };

struct ClientOptions {
  Timeouts timeouts;
  ProxyMode proxy = ProxyMode::system;
  // Replaces the system's certificate authorities when set (tests trust their own).
  std::string ca_bundle_file;
};

struct Header {
  std::string name;
  std::string value;
};

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;
  std::string body;
};

struct ResponseHead {
  std::uint16_t status = 0;
  std::vector<Header> headers;
  // The first header of that name, compared without case.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

enum class ErrorKind : std::uint8_t {
  setup,           // the client could not be built
  refused_url,     // no http(s) URL, or plain http to a public host: nothing was sent
  invalid_header,  // a header value with a line break or another control character: nothing was sent
  transport,       // resolution, connection, TLS, redirect, broken connection
  timed_out,       // the connect or total bound
  head_timeout,
  read_gap_timeout,
  cancelled,
};

enum class UrlProblem : std::uint8_t { none, not_a_url, unsupported_scheme, plain_http_public_host };

struct Error {
  ErrorKind kind = ErrorKind::transport;
  bool head_received = false;
  UrlProblem url_problem = UrlProblem::none;
  std::string description;  // the client's own words, English
};

// Handed each body chunk as it arrives; returning false ends the exchange early without an error.
using ChunkHandler = std::function<bool(std::string_view chunk)>;
using HeadHandler = std::function<void(const ResponseHead& head)>;

// Loopback or private-network address literal, or "localhost".
[[nodiscard]] bool is_local_host(std::string_view host);
// What keeps a URL from being requested: only http and https, and plain http only to a local host.
[[nodiscard]] UrlProblem check_url(std::string_view url);
// No byte below 0x20 and no DEL, so the value cannot break the header block.
[[nodiscard]] bool is_safe_header_value(std::string_view value);

class Client {
 public:
  // The clock bounds the waits; it must move on its own (SystemClock), and outlive the client.
  [[nodiscard]] static std::expected<Client, Error> create(ClientOptions options, const core::Clock& clock);

  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client();

  // How many redirects (https only) an exchange follows before it fails; kDefaultMaxRedirects
  // until set.
  void set_max_redirects(long count);

  // Runs the exchange on the calling thread: `on_head` once when the final head is complete,
  // then `on_chunk` per body chunk. Success means the body ended or `on_chunk` declined more.
  [[nodiscard]] std::expected<void, Error> send(const Request& request, const HeadHandler& on_head,
                                                const ChunkHandler& on_chunk, std::stop_token stop = {});

 private:
  struct Impl;
  explicit Client(Impl* impl);
  Impl* impl_;
};

// Collects a whole body up to a cap; past the cap it stops the exchange and remembers that. The
// handler points at this body, so the body stays where it was made (no copy, no move).
class CappedBody {
 public:
  explicit CappedBody(std::size_t cap) : cap_(cap) {}
  CappedBody(const CappedBody&) = delete;
  CappedBody& operator=(const CappedBody&) = delete;
  [[nodiscard]] bool add(std::string_view chunk);
  [[nodiscard]] bool overflowed() const { return overflowed_; }
  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] ChunkHandler handler() {
    return [this](std::string_view c) { return add(c); };
  }

 private:
  std::size_t cap_;
  std::string text_;
  bool overflowed_ = false;
};

inline constexpr std::size_t kMaxBodyBytes = std::size_t{16} << 20U;

// "reply body exceeds the 16 MiB limit" and its like.
[[nodiscard]] std::string body_too_large_description(std::size_t cap);

}  // namespace pemo::net

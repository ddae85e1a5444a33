#include "net/http_client.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <utility>

#include "core/unicode.hpp"

namespace pemo::net {

namespace unicode = core::unicode;

namespace {

using std::chrono::milliseconds;

constexpr std::int64_t kPollSliceMs = 100;

bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && unicode::to_ascii_lower(a) == unicode::to_ascii_lower(b);
}

bool is_private_ipv4(const std::array<unsigned char, 4>& a) {
  return a[0] == 127 || a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0U) == 16) || (a[0] == 192 && a[1] == 168);
}

struct UrlHandle {
  CURLU* h = curl_url();
  UrlHandle() = default;
  UrlHandle(const UrlHandle&) = delete;
  UrlHandle& operator=(const UrlHandle&) = delete;
  ~UrlHandle() { curl_url_cleanup(h); }
  [[nodiscard]] std::optional<std::string> part(CURLUPart which) const {
    char* out = nullptr;
    if (curl_url_get(h, which, &out, 0) != CURLUE_OK || out == nullptr) return std::nullopt;
    std::string text(out);
    curl_free(out);
    return text;
  }
};

std::once_flag g_curl_init;

std::string url_problem_description(UrlProblem p) {
  switch (p) {
    case UrlProblem::not_a_url:
      return "URL using bad/illegal format or missing URL";
    case UrlProblem::unsupported_scheme:
      return "only http and https addresses are supported";
    case UrlProblem::plain_http_public_host:
      return "plain http is only allowed to this computer or a private network; use https";
    case UrlProblem::none:
      break;
  }
  return {};
}

std::int64_t elapsed_ms(const core::Clock& clock, std::uint64_t since_ns) {
  return static_cast<std::int64_t>((clock.monotonic_ns() - since_ns) / 1'000'000U);
}

// What one exchange has seen so far; reached from curl's callbacks.
struct Exchange {
  CURL* easy = nullptr;
  const core::Clock* clock = nullptr;
  const HeadHandler* on_head = nullptr;
  const ChunkHandler* on_chunk = nullptr;
  ResponseHead head;
  bool head_done = false;
  bool redirect_seen = false;
  bool declined = false;
  std::uint64_t last_read_ns = 0;
};

void complete_head(Exchange& ex) {
  long code = 0;
  curl_easy_getinfo(ex.easy, CURLINFO_RESPONSE_CODE, &code);
  ex.head.status = static_cast<std::uint16_t>(std::clamp<long>(code, 0, 65535));
  ex.head_done = true;
  ex.last_read_ns = ex.clock->monotonic_ns();
  (*ex.on_head)(ex.head);
}

void end_header_block(Exchange& ex) {
  long code = 0;
  curl_easy_getinfo(ex.easy, CURLINFO_RESPONSE_CODE, &code);
  if (code < 200) return;  // an interim reply; the real head follows
  // A redirect is followed or refused by curl after this; either way this head is not the reply.
  if (code >= 300 && code < 400 && code != 304 && ex.head.header("Location")) {
    ex.redirect_seen = true;
    return;
  }
  complete_head(ex);
}

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    ex.head = {};
  } else if (line.empty()) {
    end_header_block(ex);
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    ex.head.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
  return n;
}

std::size_t on_body_bytes(char* data, std::size_t size, std::size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  ex.last_read_ns = ex.clock->monotonic_ns();
  if (!(*ex.on_chunk)(std::string_view(data, n))) {
    ex.declined = true;
    return 0;
  }
  return n;
}

Error make_error(ErrorKind kind, const Exchange& ex, std::string description) {
  return Error{kind, ex.head_done, UrlProblem::none, std::move(description)};
}

}  // namespace

std::optional<std::string_view> ResponseHead::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (ascii_iequal(h.name, name)) return h.value;
  }
  return std::nullopt;
}

bool is_local_host(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (ascii_iequal(host, "localhost")) return true;
  const std::string text(host);
  std::array<unsigned char, 4> v4{};
  if (inet_pton(AF_INET, text.c_str(), v4.data()) == 1) return is_private_ipv4(v4);
  std::array<unsigned char, 16> v6{};
  if (inet_pton(AF_INET6, text.c_str(), v6.data()) != 1) return false;
  const std::array<unsigned char, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return v6 == loopback || (v6[0] & 0xFEU) == 0xFC;
}

UrlProblem check_url(std::string_view url) {
  std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  UrlHandle u;
  if (u.h == nullptr) return UrlProblem::not_a_url;
  const std::string text(url);
  if (curl_url_set(u.h, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return UrlProblem::not_a_url;
  }
  const auto scheme = unicode::to_ascii_lower(u.part(CURLUPART_SCHEME).value_or(""));
  if (scheme == "https") return UrlProblem::none;
  if (scheme != "http") return UrlProblem::unsupported_scheme;
  return is_local_host(u.part(CURLUPART_HOST).value_or("")) ? UrlProblem::none : UrlProblem::plain_http_public_host;
}

bool is_safe_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

bool CappedBody::add(std::string_view chunk) {
  if (text_.size() + chunk.size() > cap_) {
    overflowed_ = true;
    return false;
  }
  text_.append(chunk);
  return true;
}

std::string body_too_large_description(std::size_t cap) {
  return "reply body exceeds the " + std::to_string(cap >> 20U) + " MiB limit";
}

struct Client::Impl {
  ClientOptions options;
  const core::Clock* clock;
  CURL* easy;
  CURLM* multi;
  long max_redirects = kDefaultMaxRedirects;
  Impl(ClientOptions o, const core::Clock& c, CURL* e, CURLM* m)
      : options(std::move(o)), clock(&c), easy(e), multi(m) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
  }

  void configure(const Request& request, curl_slist* headers, char* error_buffer, Exchange& ex) const;
  [[nodiscard]] std::expected<void, Error> run(Exchange& ex, std::stop_token stop) const;
};

void Client::Impl::configure(const Request& request, curl_slist* headers, char* error_buffer, Exchange& ex) const {
  const auto& t = options.timeouts;
  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, max_redirects);
  // Custom Authorization headers stay with the original host unless this is on; keep it off.
  curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.connect.count()));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t.total.count()));
  if (options.proxy == ProxyMode::direct) curl_easy_setopt(easy, CURLOPT_PROXY, "");
  if (!options.ca_bundle_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.ca_bundle_file.c_str());
  if (request.method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    if (request.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header_line);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &ex);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body_bytes);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &ex);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
}

std::expected<void, Error> Client::Impl::run(Exchange& ex, std::stop_token stop) const {
  const auto& t = options.timeouts;
  const std::uint64_t start_ns = clock->monotonic_ns();
  std::stop_callback wake(stop, [this] { curl_multi_wakeup(multi); });
  int running = 1;
  while (true) {
    curl_multi_perform(multi, &running);
    if (running == 0) return {};
    if (stop.stop_requested()) return std::unexpected(make_error(ErrorKind::cancelled, ex, "request cancelled"));
    std::int64_t wait = kPollSliceMs;
    if (!ex.head_done && t.head.count() > 0) {
      const auto left = t.head.count() - elapsed_ms(*clock, start_ns);
      if (left <= 0) {
        return std::unexpected(
            make_error(ErrorKind::head_timeout, ex, "no reply head within " + std::to_string(t.head.count()) + " ms"));
      }
      wait = std::min(wait, left);
    }
    if (ex.head_done && t.read_gap.count() > 0) {
      const auto left = t.read_gap.count() - elapsed_ms(*clock, ex.last_read_ns);
      if (left <= 0) {
        return std::unexpected(make_error(ErrorKind::read_gap_timeout, ex,
                                          "reply stalled: no data for " + std::to_string(t.read_gap.count()) + " ms"));
      }
      wait = std::min(wait, left);
    }
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<std::int64_t>(wait, 1)), nullptr);
  }
}

std::expected<Client, Error> Client::create(ClientOptions options, const core::Clock& clock) {
  std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (easy == nullptr || multi == nullptr) {
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    return std::unexpected(Error{ErrorKind::setup, false, UrlProblem::none, "failed to initialise the HTTP client"});
  }
  return Client(new Impl(std::move(options), clock, easy, multi));
}

Client::Client(Impl* impl) : impl_(impl) {}
Client::Client(Client&& other) noexcept : impl_(std::exchange(other.impl_, nullptr)) {}
Client& Client::operator=(Client&& other) noexcept {
  std::swap(impl_, other.impl_);
  return *this;
}
Client::~Client() { delete impl_; }

void Client::set_max_redirects(long count) { impl_->max_redirects = count; }

std::expected<void, Error> Client::send(const Request& request, const HeadHandler& on_head,
                                        const ChunkHandler& on_chunk, std::stop_token stop) {
  if (const auto problem = check_url(request.url); problem != UrlProblem::none) {
    return std::unexpected(Error{ErrorKind::refused_url, false, problem, url_problem_description(problem)});
  }
  const bool headers_safe = std::all_of(request.headers.begin(), request.headers.end(), [](const Header& h) {
    return is_safe_header_value(h.name) && is_safe_header_value(h.value) && h.name.find(':') == std::string::npos;
  });
  if (!headers_safe) {
    return std::unexpected(Error{ErrorKind::invalid_header, false, UrlProblem::none,
                                 "a header value holds a line break or another control character"});
  }
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
  // No "Expect: 100-continue" pause before larger bodies.
  headers.reset(curl_slist_append(headers.release(), "Expect:"));
  for (const auto& h : request.headers) {
    headers.reset(curl_slist_append(headers.release(), (h.name + ": " + h.value).c_str()));
  }
  Exchange ex;
  ex.easy = impl_->easy;
  ex.clock = impl_->clock;
  ex.on_head = &on_head;
  ex.on_chunk = &on_chunk;
  std::array<char, CURL_ERROR_SIZE> error_buffer{};
  impl_->configure(request, headers.get(), error_buffer.data(), ex);
  curl_multi_add_handle(impl_->multi, impl_->easy);
  auto outcome = impl_->run(ex, std::move(stop));
  CURLcode code = CURLE_OK;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg == CURLMSG_DONE) code = msg->data.result;
  }
  curl_multi_remove_handle(impl_->multi, impl_->easy);
  if (!outcome) return outcome;
  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && ex.declined)) {
    if (!ex.head_done) complete_head(ex);  // a redirect head that curl chose not to follow
    return {};
  }
  std::string description = error_buffer[0] != '\0' ? std::string(error_buffer.data()) : curl_easy_strerror(code);
  if (code == CURLE_UNSUPPORTED_PROTOCOL && ex.redirect_seen) description = "redirect to a non-https address refused";
  const auto kind = code == CURLE_OPERATION_TIMEDOUT ? ErrorKind::timed_out : ErrorKind::transport;
  return std::unexpected(make_error(kind, ex, std::move(description)));
}

}  // namespace pemo::net

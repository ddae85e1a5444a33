#include "support/mock_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace pemo::test {
namespace {

bool iequal(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// One certificate per test process: a self-signed P-256 certificate for 127.0.0.1 and localhost.
class TlsIdentity {
 public:
  static TlsIdentity& get() {
    static TlsIdentity identity;
    return identity;
  }
  TlsIdentity(const TlsIdentity&) = delete;
  TlsIdentity& operator=(const TlsIdentity&) = delete;
  [[nodiscard]] SSL_CTX* context() const { return ctx_; }
  [[nodiscard]] const std::string& pem_path() const { return pem_path_; }

 private:
  TlsIdentity() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(getpid()));
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
    pem_path_ =
        (std::filesystem::temp_directory_path() / ("pemo-mock-ca-" + std::to_string(getpid()) + ".pem")).string();
    if (FILE* f = std::fopen(pem_path_.c_str(), "w")) {
      PEM_write_X509(f, cert);
      std::fclose(f);
    }
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cert);
    SSL_CTX_use_PrivateKey(ctx_, key);
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  ~TlsIdentity() {
    SSL_CTX_free(ctx_);
    std::filesystem::remove(pem_path_);
  }
  SSL_CTX* ctx_ = nullptr;
  std::string pem_path_;
};

}  // namespace

// A socket, with TLS on top when the server speaks it.
struct MockHttpServer::Connection {
  int fd;
  SSL* ssl = nullptr;
  Connection(int f, bool tls) : fd(f) {
    if (!tls) return;
    ssl = SSL_new(TlsIdentity::get().context());
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ssl = nullptr;
      ::shutdown(fd, SHUT_RDWR);
    }
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (ssl != nullptr) {
      SSL_shutdown(ssl);
      SSL_free(ssl);
    }
  }
  [[nodiscard]] long read(char* buf, std::size_t n) const {
    if (ssl != nullptr) return SSL_read(ssl, buf, static_cast<int>(n));
    return ::recv(fd, buf, n, 0);
  }
  [[nodiscard]] bool write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const long sent = ssl != nullptr ? SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()))
                                       : ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
};

ScriptedReply ScriptedReply::text(std::uint16_t status, std::string content_type, std::string body) {
  ScriptedReply r;
  r.status = status;
  r.headers = {{"Content-Type", std::move(content_type)}};
  r.body = {{std::move(body), std::chrono::milliseconds{0}}};
  return r;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (iequal(k, name)) return v;
  }
  return std::nullopt;
}

MockHttpServer::MockHttpServer(Tls tls) : tls_(tls) {
  // OpenSSL writes to the socket without MSG_NOSIGNAL: a client that hangs up while a reply is
  // still being sent (a refused body, a 204's scripted bytes) must not end the test process.
  if (tls_ == Tls::on) {
    (void)TlsIdentity::get();
    std::signal(SIGPIPE, SIG_IGN);
  }
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("mock server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

MockHttpServer::~MockHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  ::shutdown(listen_fd_, SHUT_RDWR);
  acceptor_.join();
  for (auto& w : workers_) w.join();
  ::close(listen_fd_);
}

std::string MockHttpServer::base_url(std::string_view host) const {
  return std::string(tls_ == Tls::on ? "https://" : "http://") + std::string(host) + ":" + std::to_string(port_);
}

void MockHttpServer::push(ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  script_.push_back(std::move(reply));
}

std::vector<RecordedRequest> MockHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t MockHttpServer::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool MockHttpServer::wait_for_requests(std::size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return requests_.size() >= n; });
}

bool MockHttpServer::wait_for_cut_off_replies(std::size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return cut_off_replies_ >= n; });
}

void MockHttpServer::note_cut_off_reply() {
  {
    std::lock_guard lock(mutex_);
    ++cut_off_replies_;
  }
  changed_.notify_all();
}

std::string MockHttpServer::ca_bundle_file() { return TlsIdentity::get().pem_path(); }

void MockHttpServer::accept_loop() {
  while (true) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    ++connections_;
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

ScriptedReply MockHttpServer::next_reply() {
  std::lock_guard lock(mutex_);
  if (script_.empty()) return ScriptedReply::text(500, "text/plain", "no scripted reply");
  auto r = std::move(script_.front());
  script_.pop_front();
  return r;
}

bool MockHttpServer::pause(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  if (d.count() < 0) {
    changed_.wait(lock, [&] { return stopping_; });
  } else {
    changed_.wait_for(lock, d, [&] { return stopping_; });
  }
  return !stopping_;
}

namespace {

// The request head and a Content-Length body; nullopt when the peer went away first.
std::optional<RecordedRequest> read_request(const auto& conn) {
  std::string data;
  char buf[16384];
  std::size_t head_end = std::string::npos;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    const long n = conn.read(buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    data.append(buf, static_cast<std::size_t>(n));
  }
  RecordedRequest req;
  std::string_view head(data.data(), head_end);
  auto line_end = head.find("\r\n");
  const std::string_view first = head.substr(0, line_end);
  const auto sp1 = first.find(' ');
  const auto sp2 = first.find(' ', sp1 + 1);
  req.method = std::string(first.substr(0, sp1));
  req.target = std::string(first.substr(sp1 + 1, sp2 - sp1 - 1));
  while (line_end != std::string_view::npos) {
    const auto start = line_end + 2;
    line_end = head.find("\r\n", start);
    const auto line =
        head.substr(start, line_end == std::string_view::npos ? std::string_view::npos : line_end - start);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    auto value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    req.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  const std::size_t length = std::stoul(req.header("Content-Length").value_or("0"));
  req.body = data.substr(head_end + 4);
  while (req.body.size() < length) {
    const long n = conn.read(buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    req.body.append(buf, static_cast<std::size_t>(n));
  }
  return req;
}

std::string reply_head(const ScriptedReply& r) {
  std::string head = "HTTP/1.1 " + std::to_string(r.status) + " Scripted\r\nConnection: close\r\n";
  for (const auto& [k, v] : r.headers) head += k + ": " + v + "\r\n";
  if (!r.generator) {
    std::size_t length = 0;
    for (const auto& step : r.body) length += step.bytes.size();
    if (r.end != ReplyEnd::complete) length += 1;  // promise a byte that never comes
    head += "Content-Length: " + std::to_string(length) + "\r\n";
  }
  return head + "\r\n";
}

}  // namespace

void MockHttpServer::serve(int fd) {
  {
    Connection conn(fd, tls_ == Tls::on);
    if (tls_ == Tls::off || conn.ssl != nullptr) {
      if (auto req = read_request(conn)) {
        {
          std::lock_guard lock(mutex_);
          requests_.push_back(std::move(*req));
        }
        changed_.notify_all();
        auto reply = next_reply();
        bool alive = !reply.hang_before_head && pause(reply.delay_before_head) && conn.write(reply_head(reply));
        for (const auto& step : reply.body) {
          alive = alive && pause(step.delay_before) && conn.write(step.bytes);
        }
        while (alive && reply.generator) {
          auto piece = reply.generator();
          if (!piece) break;
          alive = conn.write(*piece);
          if (!alive) note_cut_off_reply();
        }
        if (reply.hang_before_head || (alive && reply.end == ReplyEnd::stall))
          (void)pause(std::chrono::milliseconds{-1});
      }
    }
  }
  std::lock_guard lock(mutex_);
  std::erase(open_fds_, fd);
  ::close(fd);
}

}  // namespace pemo::test

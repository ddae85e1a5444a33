// An HTTP/1.1 server on 127.0.0.1 for tests of the program's HTTP clients: plain or TLS with a
// throw-away certificate for 127.0.0.1 and localhost, replies played from a script (status,
// headers, body chunks with delays, a hang before the head, a stall or a close mid-body), and a
// record of every request it read. Each connection gets its own thread, so runs may overlap.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace pemo::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct BodyStep {
  std::string bytes;
  std::chrono::milliseconds delay_before{0};
};

enum class ReplyEnd : std::uint8_t {
  complete,  // every declared byte sent, then the connection closes
  stall,     // after the steps, send nothing more and keep the connection open
  close,     // after the steps, close although bytes were declared to follow
};

struct ScriptedReply {
  bool hang_before_head = false;  // read the request, then never answer
  std::chrono::milliseconds delay_before_head{0};
  std::uint16_t status = 200;
  HeaderList headers;
  std::vector<BodyStep> body;
  // Pulled after `body` until it gives nothing; for long replies that should not sit in memory.
  std::function<std::optional<std::string>()> generator;
  ReplyEnd end = ReplyEnd::complete;
  // Content-Length is sent when the length is known (no generator); otherwise the close ends it.

  [[nodiscard]] static ScriptedReply text(std::uint16_t status, std::string content_type, std::string body);
};

struct RecordedRequest {
  std::string method;
  std::string target;
  HeaderList headers;
  std::string body;
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

class MockHttpServer {
 public:
  enum class Tls : std::uint8_t { off, on };
  explicit MockHttpServer(Tls tls = Tls::off);
  MockHttpServer(const MockHttpServer&) = delete;
  MockHttpServer& operator=(const MockHttpServer&) = delete;
  ~MockHttpServer();

  [[nodiscard]] std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" or "https://…"; `host` may name localhost instead.
  [[nodiscard]] std::string base_url(std::string_view host = "127.0.0.1") const;
  // Replies are used in order, one per request; without one left the answer is a 500.
  void push(ScriptedReply reply);
  [[nodiscard]] std::vector<RecordedRequest> requests() const;
  [[nodiscard]] std::size_t connections() const;
  // Waits (bounded) until `n` requests have been read.
  [[nodiscard]] bool wait_for_requests(std::size_t n, std::chrono::milliseconds limit) const;
  // Waits (bounded) until `n` replies were cut off: the client closed the connection while the
  // mock was still sending a generated body.
  [[nodiscard]] bool wait_for_cut_off_replies(std::size_t n, std::chrono::milliseconds limit) const;

  // The certificate every TLS mock presents, as a PEM file for the client's trust store.
  [[nodiscard]] static std::string ca_bundle_file();

 private:
  struct Connection;
  void accept_loop();
  void serve(int fd);
  [[nodiscard]] ScriptedReply next_reply();
  [[nodiscard]] bool pause(std::chrono::milliseconds d);  // false when stopping
  void note_cut_off_reply();

  Tls tls_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::deque<ScriptedReply> script_;
  std::vector<RecordedRequest> requests_;
  std::vector<int> open_fds_;
  std::size_t connections_ = 0;
  std::size_t cut_off_replies_ = 0;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace pemo::test

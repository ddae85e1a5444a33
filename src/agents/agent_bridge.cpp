#include "agents/agent_bridge.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/diagnostics.hpp"
#include "core/run_caught.hpp"
#include "core/thread_name.hpp"
#include "core/unique_fd.hpp"

namespace pemo::agents {

namespace {

constexpr std::uint64_t kNsPerMs = 1'000'000U;
// Longest single wait: a deadline is checked against the injected clock at least this often.
constexpr int kWaitSliceMs = 25;
// After the answer, what the peer still sends is read and dropped (so that closing does not reset
// the connection under the answer), for at most this long and this much.
constexpr std::uint64_t kDrainMs = 200;
constexpr std::size_t kDrainBytes = 64 * 1024;
// How long the system holds back a connection that has sent nothing before handing it over.
constexpr int kDeferAcceptSeconds = 1;
// Pause after a failed accept, so that running out of descriptors does not spin the thread.
constexpr int kAcceptBackoffMs = 50;

using core::UniqueFd;

bool interrupted_or_retry() { return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK; }

// What the serving thread shares with each connection.
struct Server {
  AgentBridgeAccess access;
  AgentStatusDelivery delivery;
  const core::Clock& clock;
  int stop_fd;
};

// One open connection: it reads one request, writes one answer, then drains what the peer still
// sends; each phase has its own deadline on the injected clock, as when connections were served one
// at a time.
class Connection {
 public:
  Connection(UniqueFd fd, std::uint64_t now_ns)
      : fd_(std::move(fd)), accepted_ns_(now_ns), deadline_ns_(now_ns + kAgentBridgeFirstByteDeadlineMs * kNsPerMs) {}

  [[nodiscard]] int fd() const { return fd_.get(); }
  [[nodiscard]] bool closed() const { return phase_ == Phase::closed; }
  // Still waiting for (the rest of) its request: nothing of an answer is at stake yet.
  [[nodiscard]] bool awaiting_request() const { return phase_ == Phase::reading; }
  [[nodiscard]] std::uint64_t deadline_ns() const { return deadline_ns_; }
  [[nodiscard]] short events() const { return phase_ == Phase::writing ? POLLOUT : POLLIN; }
  void close() { phase_ = Phase::closed; }

  // The socket is ready (or in error): one step of the current phase.
  void on_ready(const Server& server) {
    if (phase_ == Phase::reading)
      read_some(server);
    else if (phase_ == Phase::writing)
      write_some(server);
    else if (phase_ == Phase::draining)
      drain_some();
  }

  // The deadline of the current phase has passed.
  void on_deadline(const Server& server) {
    if (phase_ == Phase::reading && fill_ > 0) {
      // A peer cut at its deadline is answered but gets no more of the bridge's time.
      cut_at_deadline_ = true;
      answer(server);
      return;
    }
    phase_ = Phase::closed;
  }

 private:
  enum class Phase : std::uint8_t { reading, writing, draining, closed };

  void read_some(const Server& server) {
    const ssize_t got = ::recv(fd_.get(), buffer_.data() + fill_, buffer_.size() - fill_, MSG_DONTWAIT);
    if (got < 0 && interrupted_or_retry()) return;
    if (got > 0 && fill_ == 0) deadline_ns_ = accepted_ns_ + kAgentBridgeReadDeadlineMs * kNsPerMs;
    if (got > 0) fill_ += static_cast<std::size_t>(got);
    const bool ended =
        got <= 0 || fill_ == buffer_.size() || agent_bridge_request_complete(std::string_view(buffer_.data(), fill_));
    if (!ended) return;
    if (fill_ == 0) {
      phase_ = Phase::closed;
      return;
    }
    answer(server);
  }

  void answer(const Server& server) {
    const AgentBridgeOutcome outcome =
        parse_agent_bridge_request(std::string_view(buffer_.data(), fill_), server.access);
    bool delivered = false;
    if (const auto* event = std::get_if<bridge_outcome::Event>(&outcome)) {
      delivered = deliver_agent_status(server.delivery, event->payload);
    }
    const AgentBridgeAnswer reply = agent_bridge_answer(outcome, delivered);
    answer_ = format_agent_bridge_response(reply.status, reply.body);
    phase_ = Phase::writing;
    write_deadline_ns_ = server.clock.monotonic_ns() + kAgentBridgeWriteDeadlineMs * kNsPerMs;
    deadline_ns_ = write_deadline_ns_;
    // The socket can almost always take the whole small answer at once: no wait for poll.
    write_some(server);
  }

  // Sends what the socket takes; never raises SIGPIPE.
  void write_some(const Server& server) {
    const ssize_t n = ::send(fd_.get(), answer_.data() + sent_, answer_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (!interrupted_or_retry()) phase_ = Phase::closed;
      return;
    }
    sent_ += static_cast<std::size_t>(n);
    if (sent_ < answer_.size()) return;
    // Half-closed after the answer, what the peer still sends is read and dropped, so that closing
    // does not reset the connection under the answer.
    if (cut_at_deadline_ || ::shutdown(fd_.get(), SHUT_WR) != 0) {
      phase_ = Phase::closed;
      return;
    }
    phase_ = Phase::draining;
    deadline_ns_ = std::min(write_deadline_ns_, server.clock.monotonic_ns() + kDrainMs * kNsPerMs);
  }

  void drain_some() {
    std::array<char, 1024> sink{};
    const ssize_t n = ::recv(fd_.get(), sink.data(), sink.size(), MSG_DONTWAIT);
    if (n < 0 && interrupted_or_retry()) return;
    if (n > 0) drained_ += static_cast<std::size_t>(n);
    if (n <= 0 || drained_ >= kDrainBytes) phase_ = Phase::closed;
  }

  UniqueFd fd_;
  Phase phase_ = Phase::reading;
  std::uint64_t accepted_ns_;
  std::uint64_t deadline_ns_;
  std::uint64_t write_deadline_ns_ = 0;
  std::array<char, kAgentBridgeBufferBytes> buffer_{};
  std::size_t fill_ = 0;
  bool cut_at_deadline_ = false;
  std::string answer_;
  std::size_t sent_ = 0;
  std::size_t drained_ = 0;
};

// A step that fails closes its connection unanswered; the bridge serves the others.
template <class Step>
void step_caught(Connection& connection, Step step) {
  bool finished = false;
  core::run_caught("an agent bridge connection", [&] {
    step();
    finished = true;
  });
  if (!finished) connection.close();
}

using Open = std::vector<std::unique_ptr<Connection>>;

// Steps every connection whose socket is ready (`ready[i]` belongs to `open[i]`) or whose deadline
// has passed, then drops the closed ones.
void step_connections(const Server& server, Open& open, std::span<const pollfd> ready) {
  const std::uint64_t now = server.clock.monotonic_ns();
  for (std::size_t i = 0; i < open.size(); ++i) {
    Connection& c = *open[i];
    if (ready[i].revents != 0) {
      step_caught(c, [&] { c.on_ready(server); });
    } else if (now >= c.deadline_ns()) {
      step_caught(c, [&] { c.on_deadline(server); });
    }
  }
  std::erase_if(open, [](const auto& c) { return c->closed(); });
}

// Connections that ended while new ones queued give up their places before another is replaced.
void settle(const Server& server, Open& open) {
  std::vector<pollfd> fds;
  for (const auto& c : open) fds.push_back({c->fd(), c->events(), 0});
  if (::poll(fds.data(), fds.size(), 0) > 0) step_connections(server, open, fds);
}

// A new connection may be taken: there is room, or an open one still waits for its request.
bool can_make_room(const Open& open) {
  return open.size() < kAgentBridgeMaxConnections || std::ranges::any_of(open, &Connection::awaiting_request);
}

// Frees a place for a new connection: the oldest one still waiting for its request goes, never
// one being answered (`can_make_room` said there is one to take).
void make_room(const Server& server, Open& open) {
  if (open.size() < kAgentBridgeMaxConnections) return;
  settle(server, open);
  if (open.size() < kAgentBridgeMaxConnections) return;
  const auto oldest = std::ranges::find_if(open, &Connection::awaiting_request);
  if (oldest != open.end()) open.erase(oldest);
}

// Takes waiting connections while there is room to make, and reads each at once: a request that
// is already there is answered before the next connection could take its place.
void accept_waiting(const Server& server, int listen_fd, Open& open) {
  while (can_make_room(open)) {
    UniqueFd accepted(::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!accepted.valid()) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        pollfd stop{server.stop_fd, POLLIN, 0};
        (void)::poll(&stop, 1, kAcceptBackoffMs);
      }
      return;
    }
    make_room(server, open);
    open.push_back(std::make_unique<Connection>(std::move(accepted), server.clock.monotonic_ns()));
    Connection& fresh = *open.back();
    step_caught(fresh, [&] { fresh.on_ready(server); });
    if (fresh.closed()) open.pop_back();
  }
}

// How long poll may sleep: until the nearest deadline, checked against the injected clock at least
// every slice while connections are open; for ever while none is.
int poll_timeout(const Server& server, const Open& open) {
  if (open.empty()) return -1;
  const std::uint64_t now = server.clock.monotonic_ns();
  std::uint64_t nearest = std::numeric_limits<std::uint64_t>::max();
  for (const auto& c : open) nearest = std::min(nearest, c->deadline_ns());
  if (nearest <= now) return 0;
  return static_cast<int>(std::min<std::uint64_t>((nearest - now + kNsPerMs - 1) / kNsPerMs, kWaitSliceMs));
}

void run_agent_bridge_listener(const Server& server, int listen_fd) {
  core::name_current_thread(kAgentBridgeThreadName);
  Open open;
  std::vector<pollfd> fds;
  while (true) {
    // While every open connection is being answered, new ones wait in the listening queue.
    fds.assign({{server.stop_fd, POLLIN, 0}, {listen_fd, can_make_room(open) ? short{POLLIN} : short{0}, 0}});
    for (const auto& c : open) fds.push_back({c->fd(), c->events(), 0});
    if (::poll(fds.data(), fds.size(), poll_timeout(server, open)) < 0 && errno != EINTR) continue;
    if (fds[0].revents != 0) return;  // stopping: open connections are dropped unanswered
    step_connections(server, open, std::span(fds).subspan(2));
    if (fds[1].revents != 0) accept_waiting(server, listen_fd, open);
  }
}

std::expected<UniqueFd, std::string> bind_loopback(std::uint16_t port) {
  // Non-blocking: the serving loop takes every waiting connection and stops when none is left.
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return std::unexpected(std::string("socket: ") + std::strerror(errno));
  const int on = 1;
  (void)::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // A connection reaches the serving loop once its first bytes have arrived (a silent one only
  // after this long), so a request sent at once is read the moment it is accepted and silent
  // connections, however many, cannot take its place first.
  (void)::setsockopt(fd.get(), IPPROTO_TCP, TCP_DEFER_ACCEPT, &kDeferAcceptSeconds, sizeof kDeferAcceptSeconds);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API takes the generic address
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), SOMAXCONN) != 0) {
    return std::unexpected("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
  }
  return fd;
}

std::uint16_t local_port(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API takes the generic address
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

}  // namespace

struct AgentBridge::Impl {
  UniqueFd listen_fd;
  UniqueFd stop_fd;
  std::uint16_t port = 0;
  Server server;
  std::thread thread;
};

AgentBridge::AgentBridge(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AgentBridge::~AgentBridge() {
  request_stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void AgentBridge::request_stop() {
  const std::uint64_t one = 1;
  (void)::write(impl_->stop_fd.get(), &one, sizeof one);
}

std::uint16_t AgentBridge::port() const { return impl_->port; }

std::expected<std::unique_ptr<AgentBridge>, std::string> spawn_agent_bridge(AgentBridgeConfig config,
                                                                            AgentStatusDelivery delivery,
                                                                            const core::Clock& clock) {
  auto listen_fd = bind_loopback(config.port);
  if (!listen_fd) {
    core::diagnostic("AgentBridge", listen_fd.error());
    return std::unexpected(std::move(listen_fd.error()));
  }
  UniqueFd stop_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!stop_fd.valid()) return std::unexpected(std::string("eventfd: ") + std::strerror(errno));
  const int stop = stop_fd.get();
  auto impl = std::unique_ptr<AgentBridge::Impl>(new AgentBridge::Impl{
      .listen_fd = std::move(*listen_fd),
      .stop_fd = std::move(stop_fd),
      .port = 0,
      .server = Server{std::move(config.access), std::move(delivery), clock, stop},
      .thread = {},
  });
  impl->port = local_port(impl->listen_fd.get());
  try {
    impl->thread = std::thread([&server = impl->server, fd = impl->listen_fd.get()] {
      (void)core::run_caught("the agent bridge", [&] { run_agent_bridge_listener(server, fd); });
    });
  } catch (const std::system_error& e) {
    return std::unexpected(std::string("thread: ") + e.what());
  }
  return std::unique_ptr<AgentBridge>(new AgentBridge(std::move(impl)));
}

}  // namespace pemo::agents

#include "companion/agent_bridge.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "core/diagnostics.hpp"
#include "core/run_caught.hpp"
#include "core/thread_name.hpp"
#include "core/unique_fd.hpp"

namespace pemo::companion {

namespace {

constexpr std::uint64_t kNsPerMs = 1'000'000U;
// Longest single wait: a deadline is checked against the injected clock at least this often.
constexpr int kWaitSliceMs = 25;
// After the answer, what the peer still sends is read and dropped (so that closing does not reset
// the connection under the answer), for at most this long and this much.
constexpr std::uint64_t kDrainMs = 200;
constexpr std::size_t kDrainBytes = 64 * 1024;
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

enum class Wait : std::uint8_t { ready, timed_out, stopped };

// Waits until `fd` is ready for `events`, the deadline (on the injected clock) passes, or the bridge
// stops. An error or hang-up on `fd` counts as ready: the next call on it reports it.
Wait wait_for(const Server& server, int fd, short events, std::uint64_t deadline_ns) {
  while (true) {
    const std::uint64_t now = server.clock.monotonic_ns();
    if (now >= deadline_ns) return Wait::timed_out;
    const std::uint64_t remaining_ms = (deadline_ns - now + kNsPerMs - 1) / kNsPerMs;
    const int timeout = static_cast<int>(std::min<std::uint64_t>(remaining_ms, kWaitSliceMs));
    std::array<pollfd, 2> fds{{{fd, events, 0}, {server.stop_fd, POLLIN, 0}}};
    const int n = ::poll(fds.data(), fds.size(), timeout);
    if (n < 0 && errno != EINTR) return Wait::timed_out;
    if (fds[1].revents != 0) return Wait::stopped;
    if (n > 0 && fds[0].revents != 0) return Wait::ready;
  }
}

struct Request {
  std::string bytes;
  bool cut_at_deadline = false;  // the peer was still expected to send
};

// The request bytes, or none when the peer sent nothing (or the bridge stopped) before the end.
std::optional<Request> read_request(const Server& server, int fd, std::uint64_t deadline_ns) {
  std::array<char, kAgentBridgeBufferBytes> buffer{};
  std::size_t fill = 0;
  bool timed_out = false;
  while (true) {
    const Wait wait = wait_for(server, fd, POLLIN, deadline_ns);
    if (wait == Wait::stopped) return std::nullopt;
    ssize_t got = 0;
    if (wait == Wait::ready) {
      got = ::recv(fd, buffer.data() + fill, buffer.size() - fill, MSG_DONTWAIT);
      if (got < 0 && interrupted_or_retry()) continue;
    }
    timed_out = wait == Wait::timed_out;
    if (timed_out || got <= 0) break;
    fill += static_cast<std::size_t>(got);
    if (fill == buffer.size()) break;
    if (agent_bridge_request_complete(std::string_view(buffer.data(), fill))) break;
  }
  if (fill == 0) return std::nullopt;
  return Request{.bytes = std::string(buffer.data(), fill), .cut_at_deadline = timed_out};
}

// Sends the whole answer unless the peer goes away or the deadline passes; never raises SIGPIPE.
bool write_answer(const Server& server, int fd, std::string_view bytes, std::uint64_t deadline_ns) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (wait_for(server, fd, POLLOUT, deadline_ns) != Wait::ready) return false;
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (interrupted_or_retry()) continue;
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Half-closes after the answer and reads what the peer still sends until it closes, within bounds.
void drain_after_answer(const Server& server, int fd, std::uint64_t deadline_ns) {
  if (::shutdown(fd, SHUT_WR) != 0) return;
  const std::uint64_t drain_deadline = std::min(deadline_ns, server.clock.monotonic_ns() + kDrainMs * kNsPerMs);
  std::array<char, 1024> sink{};
  std::size_t drained = 0;
  while (drained < kDrainBytes) {
    if (wait_for(server, fd, POLLIN, drain_deadline) != Wait::ready) return;
    const ssize_t n = ::recv(fd, sink.data(), sink.size(), MSG_DONTWAIT);
    if (n < 0 && interrupted_or_retry()) continue;
    if (n <= 0) return;
    drained += static_cast<std::size_t>(n);
  }
}

void handle_agent_bridge_connection(const Server& server, UniqueFd connection) {
  const std::uint64_t read_deadline = server.clock.monotonic_ns() + kAgentBridgeReadDeadlineMs * kNsPerMs;
  const auto request = read_request(server, connection.get(), read_deadline);
  if (!request) return;
  const AgentBridgeOutcome outcome = parse_agent_bridge_request(request->bytes, server.access);
  bool delivered = false;
  if (const auto* event = std::get_if<bridge_outcome::Event>(&outcome)) {
    delivered = deliver_agent_status(server.delivery, event->payload);
  }
  const AgentBridgeAnswer answer = agent_bridge_answer(outcome, delivered);
  const std::uint64_t write_deadline = server.clock.monotonic_ns() + kAgentBridgeWriteDeadlineMs * kNsPerMs;
  const bool written =
      write_answer(server, connection.get(), format_agent_bridge_response(answer.status, answer.body), write_deadline);
  // A peer cut at its deadline gets no more of the bridge's time: whoever waits behind it has
  // waited one read deadline already.
  if (written && !request->cut_at_deadline) drain_after_answer(server, connection.get(), write_deadline);
}

void run_agent_bridge_listener(const Server& server, int listen_fd) {
  core::name_current_thread(kAgentBridgeThreadName);
  while (true) {
    std::array<pollfd, 2> fds{{{listen_fd, POLLIN, 0}, {server.stop_fd, POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[1].revents != 0) return;
    const int accepted = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        pollfd stop{server.stop_fd, POLLIN, 0};
        (void)::poll(&stop, 1, kAcceptBackoffMs);
      }
      continue;
    }
    // A connection whose handling fails is closed unanswered; the bridge serves the next one.
    core::run_caught("an agent bridge connection", [&] { handle_agent_bridge_connection(server, UniqueFd(accepted)); });
  }
}

std::expected<UniqueFd, std::string> bind_loopback(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return std::unexpected(std::string("socket: ") + std::strerror(errno));
  const int on = 1;
  (void)::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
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
  const std::uint64_t one = 1;
  (void)::write(impl_->stop_fd.get(), &one, sizeof one);
  if (impl_->thread.joinable()) impl_->thread.join();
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
    impl->thread = std::thread(run_agent_bridge_listener, std::cref(impl->server), impl->listen_fd.get());
  } catch (const std::system_error& e) {
    return std::unexpected(std::string("thread: ") + e.what());
  }
  return std::unique_ptr<AgentBridge>(new AgentBridge(std::move(impl)));
}

}  // namespace pemo::companion

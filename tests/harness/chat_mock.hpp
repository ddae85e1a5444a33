// The harness's loopback chat-completions service: the model a scenario's casts talk to. Replies
// are queued by the scenario, streamed as server-sent events or answered as a failure; a held
// reply sends its head and waits for the scenario to release its body, so a scenario can act
// while a cast is waiting on the model. Every request it read is kept for the scenario to show.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/mock_http_server.hpp"

namespace pemo::harness {

class ChatMock {
 public:
  ChatMock();
  // Releases what is held first, so no connection outlives the scenario.
  ~ChatMock();
  ChatMock(const ChatMock&) = delete;
  ChatMock& operator=(const ChatMock&) = delete;

  // "http://127.0.0.1:<port>".
  [[nodiscard]] std::string origin() const { return server_.base_url(); }
  // A scenario writes the origin as "<chat>": an input line with it resolved, an output line
  // with it named again, so the port of the run never shows.
  [[nodiscard]] std::string resolved(std::string line) const;
  [[nodiscard]] std::string named(std::string line) const;
  // The next request is answered with `pieces` as streamed deltas, then the end marker; `held`:
  // only once release() is called (or after a bound, so a scenario never hangs); `utf16_units`
  // above 0: their text is cut every that many UTF-16 units instead (support/utf16_cut_reply.hpp).
  void queue_stream(std::vector<std::string> pieces, bool held, std::uint32_t utf16_units);
  // The next request is answered with `count` one-character deltas (support/crumb_reply.hpp).
  void queue_crumbs(std::uint32_t count);
  // The next request is answered with `status` and the JSON `body`.
  void queue_failure(std::uint16_t status, std::string body);
  // Lets every held reply send its body.
  void release();
  // The requests read so far.
  [[nodiscard]] std::vector<test::RecordedRequest> requests() const { return server_.requests(); }

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  test::MockHttpServer server_;
};

}  // namespace pemo::harness

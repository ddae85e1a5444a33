// Reads a streamed chat-completions reply (server-sent events) chunk by chunk into content
// pieces: whole lines only, "data:" lines only, up to "[DONE]"; every other line is skipped. A
// surrogate pair whose halves end one line's content and open the next one's is joined. It notes
// whether the service ended its answer ("[DONE]" or a finish reason), and stops at a data line
// that carries the service's `error` object.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "prompt/reply_content.hpp"
#include "prompt/reply_text_decoding.hpp"

namespace pemo::prompt {

inline constexpr std::size_t kMaxEventLineBytes = std::size_t{1} << 20U;

// Handed one non-empty content piece at a time.
using ContentPieceHandler = std::function<void(std::string_view piece)>;

// `service_error`: a data line carried an `error` object; nothing more is read.
enum class SseProgress : std::uint8_t { more, done, service_error };

class SseReader {
 public:
  // `done` once "[DONE]" was read; nothing more is read after that. A line past the cap fails.
  [[nodiscard]] std::expected<SseProgress, std::string> feed(std::string_view chunk,
                                                             const ContentPieceHandler& on_piece);
  // The body ended without "[DONE]": the unfinished last line still counts.
  void finish(const ContentPieceHandler& on_piece);

  // The service ended its answer: "[DONE]" or a finish reason was read.
  [[nodiscard]] bool answer_finished() const { return answer_finished_; }
  // The payload of the data line that carried the service's error, when one did.
  [[nodiscard]] const std::optional<std::string>& service_error() const { return service_error_; }

 private:
  [[nodiscard]] SseProgress handle_line(std::string_view line, const ContentPieceHandler& on_piece);
  void hand_on_content(const SsePayload& read, const ContentPieceHandler& on_piece);

  Utf8Carry carry_ = new_utf8_carry();
  std::string buffer_;
  bool done_ = false;
  bool answer_finished_ = false;
  std::optional<std::string> service_error_;
  // The high half of a surrogate pair that closed the last content, waiting for its low half.
  char16_t pending_high_ = 0;
};

}  // namespace pemo::prompt

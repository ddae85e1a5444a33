// Reads a streamed chat-completions reply (server-sent events) chunk by chunk into content
// pieces: whole lines only, "data:" lines only, up to "[DONE]"; every other line is skipped.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "prompt/reply_text_decoding.hpp"

namespace pemo::prompt {

inline constexpr std::size_t kMaxEventLineBytes = std::size_t{1} << 20U;

// Handed one non-empty content piece at a time.
using ContentPieceHandler = std::function<void(std::string_view piece)>;

enum class SseProgress : std::uint8_t { more, done };

class SseReader {
 public:
  // `done` once "[DONE]" was read; nothing more is read after that. A line past the cap fails.
  [[nodiscard]] std::expected<SseProgress, std::string> feed(std::string_view chunk,
                                                             const ContentPieceHandler& on_piece);
  // The body ended without "[DONE]": the unfinished last line still counts.
  void finish(const ContentPieceHandler& on_piece);

 private:
  [[nodiscard]] SseProgress handle_line(std::string_view line, const ContentPieceHandler& on_piece) const;

  Utf8Carry carry_ = new_utf8_carry();
  std::string buffer_;
  bool done_ = false;
};

}  // namespace pemo::prompt

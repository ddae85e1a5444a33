#include "prompt/sse_reader.hpp"

#include <utility>

#include "core/unicode.hpp"
#include "prompt/surrogate_escapes.hpp"

namespace pemo::prompt {

SseProgress SseReader::handle_line(std::string_view line, const ContentPieceHandler& on_piece) {
  line = core::unicode::trim(line);
  if (!line.starts_with("data:")) return SseProgress::more;
  const auto payload = core::unicode::trim(line.substr(5));
  if (payload == "[DONE]") {
    answer_finished_ = true;
    return SseProgress::done;
  }
  const SsePayload read = read_sse_payload(payload);
  if (read.error) {
    service_error_ = std::string(payload);
    return SseProgress::service_error;
  }
  hand_on_content(read, on_piece);
  answer_finished_ = answer_finished_ || read.finished;
  return SseProgress::more;
}

void SseReader::hand_on_content(const SsePayload& read, const ContentPieceHandler& on_piece) {
  // A line without content stands between no halves: the pending one waits on.
  if (read.content.empty() && read.opening_low == 0 && read.closing_high == 0) return;
  // A half that meets no other half becomes U+FFFD, which content never carries: it is dropped.
  const std::string joined = join_surrogates(std::exchange(pending_high_, read.closing_high), read.opening_low);
  if (!joined.empty()) {
    on_piece(joined + read.content);
  } else if (!read.content.empty()) {
    on_piece(read.content);
  }
}

std::expected<SseProgress, std::string> SseReader::feed(std::string_view chunk, const ContentPieceHandler& on_piece) {
  if (done_) return service_error_ ? SseProgress::service_error : SseProgress::done;
  const std::size_t scanned = buffer_.size();
  decode_utf8_chunk(carry_, chunk, buffer_);
  std::size_t start = 0;
  for (std::size_t lf = buffer_.find('\n', scanned); lf != std::string::npos; lf = buffer_.find('\n', start)) {
    const std::string_view line(buffer_.data() + start, lf - start);
    start = lf + 1;
    if (const SseProgress progress = handle_line(line, on_piece); progress != SseProgress::more) {
      done_ = true;
      buffer_.clear();
      return progress;
    }
  }
  buffer_.erase(0, start);
  if (buffer_.size() > kMaxEventLineBytes) return std::unexpected("reply line exceeds the 1 MiB limit");
  return SseProgress::more;
}

void SseReader::finish(const ContentPieceHandler& on_piece) {
  if (done_) return;
  flush_utf8_carry(carry_, buffer_);
  // Every line that ended with a line feed has been read: what is left is one unterminated line.
  (void)handle_line(buffer_, on_piece);
  buffer_.clear();
  done_ = true;
}

}  // namespace pemo::prompt

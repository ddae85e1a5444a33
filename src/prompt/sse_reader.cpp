#include "prompt/sse_reader.hpp"

#include "core/unicode.hpp"
#include "prompt/reply_content.hpp"
#include "prompt/text_scan.hpp"

namespace pemo::prompt {

SseProgress SseReader::handle_line(std::string_view line, const ContentPieceHandler& on_piece) const {
  line = core::unicode::trim(line);
  if (!line.starts_with("data:")) return SseProgress::more;
  const auto payload = core::unicode::trim(line.substr(5));
  if (payload == "[DONE]") return SseProgress::done;
  const auto piece = sse_payload_content(payload);
  if (!piece.empty()) on_piece(piece);
  return SseProgress::more;
}

std::expected<SseProgress, std::string> SseReader::feed(std::string_view chunk, const ContentPieceHandler& on_piece) {
  if (done_) return SseProgress::done;
  const std::size_t scanned = buffer_.size();
  decode_utf8_chunk(carry_, chunk, buffer_);
  std::size_t start = 0;
  for (std::size_t lf = buffer_.find('\n', scanned); lf != std::string::npos; lf = buffer_.find('\n', start)) {
    const std::string_view line(buffer_.data() + start, lf - start);
    start = lf + 1;
    if (handle_line(line, on_piece) == SseProgress::done) {
      done_ = true;
      buffer_.clear();
      return SseProgress::done;
    }
  }
  buffer_.erase(0, start);
  if (buffer_.size() > kMaxEventLineBytes) return std::unexpected("reply line exceeds the 1 MiB limit");
  return SseProgress::more;
}

void SseReader::finish(const ContentPieceHandler& on_piece) {
  if (done_) return;
  flush_utf8_carry(carry_, buffer_);
  scan::for_each_line(buffer_, [&](std::string_view line) { (void)handle_line(line, on_piece); });
  buffer_.clear();
  done_ = true;
}

}  // namespace pemo::prompt

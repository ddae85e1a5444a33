#include "webp_file.hpp"

#include "lossless_encoder.hpp"

namespace pemo::art {

namespace {

void put_le32(std::vector<std::uint8_t>& out, std::size_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_tag(std::vector<std::uint8_t>& out, std::string_view tag) { out.insert(out.end(), tag.begin(), tag.end()); }

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_lossless_webp(const Raster& image, int frame_width) {
  // Settings measured on the strips (bytes against encoding time): the largest colour cache
  // and 24 earlier candidates per position; deeper searches gain under 1% for twice the time.
  const LosslessOptions options{.frame_width = frame_width, .cache_bits = 11, .search_depth = 24};
  auto payload = encode_vp8l(image, options);
  if (!payload) return std::unexpected(payload.error());
  const std::size_t padded = payload->size() + (payload->size() & 1);
  std::vector<std::uint8_t> file;
  file.reserve(20 + padded);
  put_tag(file, "RIFF");
  put_le32(file, 4 + 8 + padded);
  put_tag(file, "WEBPVP8L");
  put_le32(file, payload->size());
  file.insert(file.end(), payload->begin(), payload->end());
  if (payload->size() & 1) file.push_back(0);  // chunks are padded to an even size
  return file;
}

}  // namespace pemo::art

#include "webp_file.hpp"

#include <webp/encode.h>

namespace pemo::art {

namespace {

// The fastest lossless preset: the 233 strips must be drawn within the build's time budget
// on two cores, and higher levels cost three times the time for about a third less size.
constexpr int kLosslessLevel = 0;

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_lossless_webp(const Raster& image) {
  WebPConfig config;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, kLosslessLevel)) {
    return std::unexpected("libwebp version mismatch");
  }
  config.exact = 0;
  config.thread_level = 0;
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return std::unexpected("libwebp version mismatch");
  picture.use_argb = 1;
  picture.width = image.width;
  picture.height = image.height;
  if (!WebPPictureImportRGBA(&picture, image.rgba.data(), image.width * 4)) {
    WebPPictureFree(&picture);
    return std::unexpected("out of memory importing the image");
  }
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const bool ok = WebPEncode(&config, &picture) != 0;
  const int error = picture.error_code;
  WebPPictureFree(&picture);
  if (!ok) {
    WebPMemoryWriterClear(&writer);
    return std::unexpected("WebP encoding failed with code " + std::to_string(error));
  }
  std::vector<std::uint8_t> bytes(writer.mem, writer.mem + writer.size);
  WebPMemoryWriterClear(&writer);
  return bytes;
}

}  // namespace pemo::art

#include "icon_files.hpp"

#include <fstream>

#include "icon_painter.hpp"

namespace pemo::art {

namespace {

cairo_status_t append_bytes(void* out, const unsigned char* data, unsigned int length) {
  auto& bytes = *static_cast<std::vector<std::uint8_t>*>(out);
  bytes.insert(bytes.end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

std::expected<void, std::string> write_bytes(const std::filesystem::path& path,
                                             const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return std::unexpected("cannot write " + path.string());
  return {};
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Raster& image) {
  cairo_surface_t* surface = to_surface(image);
  std::vector<std::uint8_t> bytes;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, &append_bytes, &bytes);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return std::unexpected(std::string("PNG: ") + cairo_status_to_string(status));
  return bytes;
}

std::vector<std::uint8_t> ico_file(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& pngs) {
  constexpr std::uint32_t kHeader = 6;
  constexpr std::uint32_t kEntry = 16;
  std::vector<std::uint8_t> out;
  put_u16(out, 0);  // reserved
  put_u16(out, 1);  // icon
  put_u16(out, static_cast<std::uint32_t>(pngs.size()));
  auto offset = static_cast<std::uint32_t>(kHeader + kEntry * pngs.size());
  for (const auto& [size, png] : pngs) {
    // A width or height of 256 is written as 0.
    out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
    out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    put_u16(out, 1);   // colour planes
    put_u16(out, 32);  // bits per pixel
    put_u32(out, static_cast<std::uint32_t>(png.size()));
    put_u32(out, offset);
    offset += static_cast<std::uint32_t>(png.size());
  }
  for (const auto& entry : pngs) out.insert(out.end(), entry.second.begin(), entry.second.end());
  return out;
}

std::expected<std::size_t, std::string> write_icon_files(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected("cannot create " + dir.string() + ": " + ec.message());
  std::vector<std::pair<int, std::vector<std::uint8_t>>> pngs;
  std::size_t files = 0;
  for (const int size : kIconSizes) {
    auto png = encode_png(paint_icon(size));
    if (!png) return std::unexpected(png.error());
    const std::string name = std::to_string(size) + "x" + std::to_string(size) + ".png";
    if (auto written = write_bytes(dir / name, *png); !written) return std::unexpected(written.error());
    ++files;
    if (size == 256) {
      if (auto written = write_bytes(dir / "128x128@2x.png", *png); !written) return std::unexpected(written.error());
      ++files;
    }
    pngs.emplace_back(size, std::move(*png));
  }
  if (auto written = write_bytes(dir / "icon.ico", ico_file(pngs)); !written) return std::unexpected(written.error());
  return files + 1;
}

}  // namespace pemo::art

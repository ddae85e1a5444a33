#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include <webp/decode.h>

#include "lossless_encoder.hpp"
#include "prefix_code.hpp"
#include "webp_file.hpp"

namespace pemo::art {
namespace {

// A fixed pseudo-random sequence, so every run checks the same pictures.
struct Lcg {
  std::uint32_t state;
  std::uint8_t next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state >> 24);
  }
};

Raster picture(int width, int height, auto pixel) {
  Raster r{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<std::uint8_t, 4> p = pixel(x, y);
      std::memcpy(&r.rgba[(static_cast<std::size_t>(y) * width + x) * 4], p.data(), 4);
    }
  }
  return r;
}

std::vector<std::uint8_t> decoded(const std::vector<std::uint8_t>& file, int& width, int& height) {
  std::uint8_t* rgba = WebPDecodeRGBA(file.data(), file.size(), &width, &height);
  if (rgba == nullptr) return {};
  std::vector<std::uint8_t> out(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
  WebPFree(rgba);
  return out;
}

struct Case {
  std::string name;
  Raster image;
  LosslessOptions options;
};

std::vector<Case> cases() {
  Lcg noise{7};
  Lcg shapes{11};
  std::vector<Case> out;
  out.push_back({"one transparent pixel", picture(1, 1, [](int, int) { return std::array<std::uint8_t, 4>{}; }), {}});
  out.push_back({"one opaque pixel",
                 picture(1, 1,
                         [](int, int) {
                           return std::array<std::uint8_t, 4>{9, 200, 31, 255};
                         }),
                 {}});
  out.push_back({"flat colour, no cache",
                 picture(300, 7,
                         [](int, int) {
                           return std::array<std::uint8_t, 4>{250, 248, 242, 255};
                         }),
                 {.cache_bits = 0}});
  out.push_back(
      {"two colours",
       picture(33, 17,
               [](int x, int y) {
                 return (x + y) % 2 ? std::array<std::uint8_t, 4>{0, 0, 0, 0} : std::array<std::uint8_t, 4>{1, 1, 1, 1};
               }),
       {}});
  out.push_back({"noise in every channel",
                 picture(97, 53,
                         [&](int, int) {
                           return std::array<std::uint8_t, 4>{noise.next(), noise.next(), noise.next(), noise.next()};
                         }),
                 {.cache_bits = 11, .search_depth = 4}});
  // Frames side by side that repeat each other with a shift: the copies the strips rely on.
  out.push_back({"strip of shifting frames",
                 picture(5 * 40, 30,
                         [&](int x, int y) {
                           const int f = x / 40;
                           const int u = x % 40 - f;
                           const bool inside = u > 8 && u < 30 && y > 4 && y < 26;
                           const std::uint8_t grain = shapes.next() % 3;
                           return inside
                                      ? std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(200 + y), 180, grain, 255}
                                      : std::array<std::uint8_t, 4>{};
                         }),
                 {.frame_width = 40}});
  out.push_back({"the widest image, a long gradient",
                 picture(16384, 2,
                         [](int x, int y) {
                           return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x >> 6),
                                                              static_cast<std::uint8_t>(x),
                                                              static_cast<std::uint8_t>(y * 90), 255};
                         }),
                 {.frame_width = 360}});
  return out;
}

TEST(LosslessEncoder, libwebp_decodes_every_picture_to_the_same_pixels) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto payload = encode_vp8l(c.image, c.options);
    ASSERT_TRUE(payload.has_value()) << payload.error();
    const auto file = encode_lossless_webp(c.image, c.options.frame_width);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size() % 2, 0u);
    int width = 0;
    int height = 0;
    const auto pixels = decoded(*file, width, height);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(width, c.image.width);
    EXPECT_EQ(height, c.image.height);
    EXPECT_EQ(pixels, c.image.rgba);
  }
}

TEST(LosslessEncoder, repeated_frames_cost_little_more_than_one) {
  Lcg grain{3};
  const Raster one = picture(60, 50, [&](int, int) {
    return std::array<std::uint8_t, 4>{grain.next(), grain.next(), 40, 255};
  });
  const Raster six = picture(6 * 60, 50, [&](int x, int y) {
    const std::uint8_t* p = &one.rgba[(static_cast<std::size_t>(y) * 60 + x % 60) * 4];
    return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
  });
  const auto single = encode_vp8l(one, {.frame_width = 60});
  const auto strip = encode_vp8l(six, {.frame_width = 60});
  ASSERT_TRUE(single && strip);
  EXPECT_LT(strip->size(), single->size() + single->size() / 4);
}

TEST(LosslessEncoder, sizes_and_settings_outside_the_format_are_refused) {
  const auto blank = [](int, int) { return std::array<std::uint8_t, 4>{}; };
  EXPECT_FALSE(encode_vp8l(Raster{0, 4, {}}, {}).has_value());
  EXPECT_FALSE(encode_vp8l(picture(16385, 1, blank), {}).has_value());
  EXPECT_FALSE(encode_vp8l(Raster{4, 4, std::vector<std::uint8_t>(10)}, {}).has_value());
  EXPECT_FALSE(encode_vp8l(picture(4, 4, blank), {.cache_bits = 12}).has_value());
}

TEST(PrefixCode, steep_counts_stay_within_the_length_limit_and_fill_the_code_space) {
  for (const int limit : {7, 15}) {
    std::vector<std::uint32_t> counts(40, 0);
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    for (auto& c : counts) {  // Fibonacci counts would want a code 39 bits deep
      c = a;
      b = std::exchange(a, a + b);
      if (a > 100000000u) a = b = 1;
    }
    const PrefixCode code = build_prefix_code(counts, limit);
    double kraft = 0;
    for (const auto l : code.lengths) {
      ASSERT_GE(l, 1);
      ASSERT_LE(l, limit);
      kraft += std::ldexp(1.0, -l);
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0) << "limit " << limit;
  }
}

TEST(PrefixCode, unused_symbols_get_no_code_and_a_lone_symbol_gets_one_bit) {
  const PrefixCode code = build_prefix_code({0, 5, 0}, 15);
  EXPECT_EQ(code.used_symbols, 1);
  EXPECT_EQ(code.lengths, (std::vector<std::uint8_t>{0, 1, 0}));
  EXPECT_EQ(build_prefix_code({0, 0}, 15).used_symbols, 0);
}

}  // namespace
}  // namespace pemo::art

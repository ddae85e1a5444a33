#include "lossless_encoder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>

#include "prefix_code.hpp"

namespace pemo::art {

namespace {

constexpr int kMinCopy = 3;
constexpr std::uint32_t kMaxCopy = 4096;
constexpr std::uint32_t kMaxDistance = (1u << 20) - 120;
constexpr int kLengthCodes = 24;
constexpr int kDistanceCodes = 40;
constexpr int kHashBits = 18;
constexpr int kMaxSide = 1 << 14;

class BitWriter {
 public:
  void put(std::uint32_t bits, int count) {
    acc_ |= static_cast<std::uint64_t>(bits) << used_;
    used_ += count;
    while (used_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(acc_));
      acc_ >>= 8;
      used_ -= 8;
    }
  }
  void put_symbol(const PrefixCode& code, std::size_t symbol) {
    // A code with a single symbol spends no bits on it.
    if (code.used_symbols > 1) put(code.codes[symbol], code.lengths[symbol]);
  }
  std::vector<std::uint8_t> finish() {
    if (used_ > 0) bytes_.push_back(static_cast<std::uint8_t>(acc_));
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t acc_ = 0;
  int used_ = 0;
};

// One coded step: a pixel written out, a pixel found in the colour cache, or a copy.
struct Step {
  enum class Kind : std::uint8_t { Literal, Cached, Copy };
  Kind kind = Kind::Literal;
  std::uint32_t value = 0;  // the pixel, the cache slot, or the copy's distance
  std::uint32_t length = 1;
};

struct Prefix {
  int code = 0;
  int extra_bits = 0;
  std::uint32_t extra = 0;
};

// The format's prefix coding of a length or distance code (value >= 1).
Prefix prefix_of(std::uint32_t value) {
  const std::uint32_t v = value - 1;
  if (v < 2) return {static_cast<int>(v), 0, 0};
  const int high = static_cast<int>(std::bit_width(v)) - 1;
  const int second = static_cast<int>((v >> (high - 1)) & 1);
  const int extra_bits = high - 1;
  return {2 * high + second, extra_bits, v & ((1u << extra_bits) - 1)};
}

// Distances to the pixel above and to the left have short codes of their own; every other
// distance is sent as itself plus 120.
std::uint32_t distance_code(std::uint32_t distance, int width) {
  if (distance == 1) return 2;
  if (distance == static_cast<std::uint32_t>(width)) return 1;
  return distance + 120;
}

std::vector<std::uint32_t> subtract_green(const Raster& image) {
  const std::size_t count = image.rgba.size() / 4;
  std::vector<std::uint32_t> argb(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &image.rgba[i * 4];
    const std::uint32_t g = p[1];
    const std::uint32_t r = (p[0] - g) & 0xFF;
    const std::uint32_t b = (p[2] - g) & 0xFF;
    argb[i] = (std::uint32_t{p[3]} << 24) | (r << 16) | (g << 8) | b;
  }
  return argb;
}

class MatchFinder {
 public:
  MatchFinder(const std::vector<std::uint32_t>& px, int width, const LosslessOptions& options)
      : px_(px), head_(std::size_t{1} << kHashBits, -1), chain_(px.size(), -1), depth_(options.search_depth) {
    for (const int d : {1, width, options.frame_width, 2 * options.frame_width}) {
      if (d > 0 && std::ranges::find(favourites_, static_cast<std::uint32_t>(d)) == favourites_.end()) {
        favourites_.push_back(static_cast<std::uint32_t>(d));
      }
    }
  }

  // The longest copy for position i: the favourite distances first, so that among equal
  // lengths the cheaper, more common distance wins.
  std::pair<std::uint32_t, std::uint32_t> longest(std::size_t i) const {
    std::uint32_t best_length = 0;
    std::uint32_t best_distance = 0;
    const auto consider = [&](std::uint32_t distance) {
      if (distance == 0 || distance > i || distance > kMaxDistance) return;
      const std::uint32_t length = run(i, distance, best_length);
      if (length > best_length) {
        best_length = length;
        best_distance = distance;
      }
    };
    for (const auto d : favourites_) consider(d);
    if (i + 1 < px_.size()) {
      int probes = depth_;
      for (std::int64_t j = head_[hash(i)]; j >= 0 && probes-- > 0; j = chain_[static_cast<std::size_t>(j)]) {
        const auto distance = static_cast<std::uint32_t>(i - static_cast<std::size_t>(j));
        if (distance > kMaxDistance) break;
        consider(distance);
        if (best_length == kMaxCopy) break;
      }
    }
    return {best_length, best_distance};
  }

  void insert(std::size_t i) {
    if (i + 1 >= px_.size()) return;
    const std::size_t h = hash(i);
    chain_[i] = head_[h];
    head_[h] = static_cast<std::int32_t>(i);
  }

 private:
  std::size_t hash(std::size_t i) const {
    const std::uint32_t mixed = px_[i] * 0x1E35A7BDu ^ (px_[i + 1] * 0x9E3779B1u + 0x7F4A7C15u);
    return mixed >> (32 - kHashBits);
  }

  // How far the pixels from i repeat those `distance` back; `beat` lets a hopeless
  // candidate stop at its first differing pixel.
  std::uint32_t run(std::size_t i, std::uint32_t distance, std::uint32_t beat) const {
    const std::size_t limit = std::min<std::size_t>(kMaxCopy, px_.size() - i);
    if (beat >= limit || px_[i + beat] != px_[i + beat - distance]) return 0;
    std::size_t n = 0;
    while (n < limit && px_[i + n] == px_[i + n - distance]) ++n;
    return static_cast<std::uint32_t>(n);
  }

  const std::vector<std::uint32_t>& px_;
  std::vector<std::int32_t> head_;
  std::vector<std::int32_t> chain_;
  std::vector<std::uint32_t> favourites_;
  int depth_;
};

// Greedy parse with one step of look-ahead: a copy waits a pixel when the next position
// starts a clearly longer one.
std::vector<Step> parse(const std::vector<std::uint32_t>& px, int width, const LosslessOptions& options) {
  MatchFinder finder(px, width, options);
  std::vector<Step> steps;
  std::size_t i = 0;
  while (i < px.size()) {
    auto [length, distance] = finder.longest(i);
    if (length >= kMinCopy && length < kMaxCopy && i + 1 < px.size()) {
      finder.insert(i);
      const auto next = finder.longest(i + 1);
      if (next.first > length + 1) {
        steps.push_back({Step::Kind::Literal, px[i], 1});
        ++i;
        std::tie(length, distance) = next;
      }
    }
    if (length >= kMinCopy) {
      steps.push_back({Step::Kind::Copy, distance, length});
      for (std::size_t k = 0; k < length; ++k) finder.insert(i + k);
      i += length;
    } else {
      steps.push_back({Step::Kind::Literal, px[i], 1});
      finder.insert(i);
      ++i;
    }
  }
  return steps;
}

// Turns literals the decoder's colour cache will hold into cache references.
void use_colour_cache(std::vector<Step>& steps, const std::vector<std::uint32_t>& px, int cache_bits) {
  if (cache_bits == 0) return;
  const std::size_t slots = std::size_t{1} << cache_bits;
  std::vector<std::uint32_t> cache(slots, 0);
  std::vector<bool> filled(slots, false);
  const auto slot = [cache_bits](std::uint32_t argb) { return (argb * 0x1E35A7BDu) >> (32 - cache_bits); };
  const auto remember = [&](std::uint32_t argb) {
    cache[slot(argb)] = argb;
    filled[slot(argb)] = true;
  };
  std::size_t position = 0;
  for (Step& step : steps) {
    if (step.kind == Step::Kind::Copy) {
      for (std::size_t k = 0; k < step.length; ++k) remember(px[position + k]);
    } else {
      const std::uint32_t s = slot(step.value);
      if (filled[s] && cache[s] == step.value) {
        step = {Step::Kind::Cached, s, 1};
      } else {
        remember(step.value);
      }
    }
    position += step.length;
  }
}

struct Codes {
  std::array<PrefixCode, 5> code;  // green+length+cache, red, blue, alpha, distance
};

Codes build_codes(const std::vector<Step>& steps, int width, int cache_bits) {
  const std::size_t cache_size = cache_bits > 0 ? std::size_t{1} << cache_bits : 0;
  std::array<std::vector<std::uint32_t>, 5> counts{
      std::vector<std::uint32_t>(256 + kLengthCodes + cache_size), std::vector<std::uint32_t>(256),
      std::vector<std::uint32_t>(256), std::vector<std::uint32_t>(256), std::vector<std::uint32_t>(kDistanceCodes)};
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Kind::Literal:
        ++counts[0][(s.value >> 8) & 0xFF];
        ++counts[1][(s.value >> 16) & 0xFF];
        ++counts[2][s.value & 0xFF];
        ++counts[3][s.value >> 24];
        break;
      case Step::Kind::Cached:
        ++counts[0][256 + kLengthCodes + s.value];
        break;
      case Step::Kind::Copy:
        ++counts[0][256 + static_cast<std::size_t>(prefix_of(s.length).code)];
        ++counts[4][static_cast<std::size_t>(prefix_of(distance_code(s.value, width)).code)];
        break;
    }
  }
  Codes out;
  for (std::size_t k = 0; k < 5; ++k) out.code[k] = build_prefix_code(counts[k], 15);
  return out;
}

// The code lengths as the format sends them: lengths 0..15 as themselves, runs of zeros as
// 17 (3..10) or 18 (11..138) with extra bits.
struct LengthToken {
  std::uint8_t symbol = 0;
  std::uint8_t extra = 0;
};

std::vector<LengthToken> length_tokens(const std::vector<std::uint8_t>& lengths) {
  std::vector<LengthToken> out;
  for (std::size_t i = 0; i < lengths.size();) {
    if (lengths[i] != 0) {
      out.push_back({lengths[i], 0});
      ++i;
      continue;
    }
    std::size_t zeros = 0;
    while (i + zeros < lengths.size() && lengths[i + zeros] == 0 && zeros < 138) ++zeros;
    if (zeros >= 11) {
      out.push_back({18, static_cast<std::uint8_t>(zeros - 11)});
    } else if (zeros >= 3) {
      out.push_back({17, static_cast<std::uint8_t>(zeros - 3)});
    } else {
      for (std::size_t k = 0; k < zeros; ++k) out.push_back({0, 0});
    }
    i += zeros;
  }
  return out;
}

void write_code(BitWriter& out, const PrefixCode& code) {
  std::vector<std::size_t> used;
  for (std::size_t s = 0; s < code.lengths.size(); ++s) {
    if (code.lengths[s] > 0) used.push_back(s);
  }
  if (used.size() <= 2 && std::ranges::all_of(used, [](std::size_t s) { return s < 256; })) {
    if (used.empty()) used.push_back(0);
    out.put(1, 1);  // the short form: one or two symbols
    out.put(static_cast<std::uint32_t>(used.size() - 1), 1);
    const bool wide = used[0] > 1;
    out.put(wide ? 1 : 0, 1);
    out.put(static_cast<std::uint32_t>(used[0]), wide ? 8 : 1);
    if (used.size() == 2) out.put(static_cast<std::uint32_t>(used[1]), 8);
    return;
  }
  static constexpr std::array<std::uint8_t, 19> kOrder{17, 18, 0, 1,  2,  3,  4,  5,  16, 6,
                                                       7,  8,  9, 10, 11, 12, 13, 14, 15};
  const auto tokens = length_tokens(code.lengths);
  std::vector<std::uint32_t> counts(19, 0);
  for (const auto& t : tokens) ++counts[t.symbol];
  const PrefixCode lengths_code = build_prefix_code(counts, 7);
  std::size_t stored = kOrder.size();
  while (stored > 4 && lengths_code.lengths[kOrder[stored - 1]] == 0) --stored;
  out.put(0, 1);
  out.put(static_cast<std::uint32_t>(stored - 4), 4);
  for (std::size_t i = 0; i < stored; ++i) out.put(lengths_code.lengths[kOrder[i]], 3);
  out.put(0, 1);  // every symbol of the alphabet has a length
  for (const auto& t : tokens) {
    out.put_symbol(lengths_code, t.symbol);
    if (t.symbol == 17) out.put(t.extra, 3);
    if (t.symbol == 18) out.put(t.extra, 7);
  }
}

void write_steps(BitWriter& out, const std::vector<Step>& steps, const Codes& codes, int width) {
  const auto& c = codes.code;
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Kind::Literal:
        out.put_symbol(c[0], (s.value >> 8) & 0xFF);
        out.put_symbol(c[1], (s.value >> 16) & 0xFF);
        out.put_symbol(c[2], s.value & 0xFF);
        out.put_symbol(c[3], s.value >> 24);
        break;
      case Step::Kind::Cached:
        out.put_symbol(c[0], 256 + kLengthCodes + s.value);
        break;
      case Step::Kind::Copy: {
        const Prefix length = prefix_of(s.length);
        out.put_symbol(c[0], 256 + static_cast<std::size_t>(length.code));
        out.put(length.extra, length.extra_bits);
        const Prefix distance = prefix_of(distance_code(s.value, width));
        out.put_symbol(c[4], static_cast<std::size_t>(distance.code));
        out.put(distance.extra, distance.extra_bits);
        break;
      }
    }
  }
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_vp8l(const Raster& image, const LosslessOptions& options) {
  if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide) {
    return std::unexpected("image size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                           " is outside the format's 1..16384");
  }
  if (image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return std::unexpected("pixel buffer does not match the image size");
  }
  if (options.cache_bits < 0 || options.cache_bits > 11) return std::unexpected("colour cache bits outside 0..11");
  const auto px = subtract_green(image);
  auto steps = parse(px, image.width, options);
  use_colour_cache(steps, px, options.cache_bits);
  const Codes codes = build_codes(steps, image.width, options.cache_bits);

  BitWriter out;
  out.put(0x2F, 8);  // signature
  out.put(static_cast<std::uint32_t>(image.width - 1), 14);
  out.put(static_cast<std::uint32_t>(image.height - 1), 14);
  out.put(1, 1);  // alpha is used
  out.put(0, 3);  // version
  out.put(1, 1);  // a transform follows:
  out.put(2, 2);  // subtract green
  out.put(0, 1);  // no more transforms
  if (options.cache_bits > 0) {
    out.put(1, 1);
    out.put(static_cast<std::uint32_t>(options.cache_bits), 4);
  } else {
    out.put(0, 1);
  }
  out.put(0, 1);  // one set of codes for the whole image
  for (const auto& code : codes.code) write_code(out, code);
  write_steps(out, steps, codes, image.width);
  return out.finish();
}

}  // namespace pemo::art

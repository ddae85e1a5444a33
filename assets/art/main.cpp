// pemo_art_gen: draws the character's sprite strips, face sheet and face layout module.
//   pemo_art_gen --sprites DIR --module FILE [--contact-sheet PNG] [--frame-strips DIR] [--timeline JSON]
//                [--first-frames DIR] [--icons DIR] [--threads N] [--only CLIP]...
// --first-frames writes each skin's first idle frame alone as DIR/<skin>.webp; --icons the
// program's icon files.
// Without --threads it draws on every core this process may run on.
#include <sched.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "sprite_generator.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: pemo_art_gen --sprites DIR --module FILE [--contact-sheet PNG] [--frame-strips DIR] [--timeline JSON] "
    "[--first-frames DIR] [--icons DIR] [--threads N] "
    "[--only CLIP]...\n";

// The cores of this process's affinity mask (what `taskset` allows), not all of the machine's.
unsigned available_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

std::optional<pemo::art::GeneratorOptions> parse(int argc, char** argv) {
  pemo::art::GeneratorOptions o;
  o.threads = available_cores();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string_view value = argv[i + 1];
    if (flag == "--sprites") {
      o.sprites_dir = value;
    } else if (flag == "--module") {
      o.module_file = value;
    } else if (flag == "--contact-sheet") {
      o.contact_sheet = value;
    } else if (flag == "--timeline") {
      o.timeline = value;
    } else if (flag == "--first-frames") {
      o.first_frames = value;
    } else if (flag == "--icons") {
      o.icons = value;
    } else if (flag == "--frame-strips") {
      o.frame_strips = value;
    } else if (flag == "--only") {
      o.only_clips.emplace_back(value);
    } else if (flag == "--threads") {
      unsigned n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec != std::errc{} || end != value.data() + value.size() || n == 0) return std::nullopt;
      o.threads = n;
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || o.sprites_dir.empty() || o.module_file.empty()) return std::nullopt;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto report = pemo::art::generate(*options);
  if (!report) {
    std::fprintf(stderr, "[ArtGen] %s\n", report.error().c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("[ArtGen] %zu sprite files, %llu bytes, largest %s (%llu bytes), %.1f s\n", report->files,
              static_cast<unsigned long long>(report->bytes), report->largest.c_str(),
              static_cast<unsigned long long>(report->largest_bytes), seconds);
  return 0;
}

#include "sprite_generator.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "choreography.hpp"
#include "clip_catalogue.hpp"
#include "contact_sheet.hpp"
#include "face_layout_module.hpp"
#include "face_sheet.hpp"
#include "frame_strips.hpp"
#include "icon_files.hpp"
#include "prop_timeline.hpp"
#include "skin.hpp"
#include "strip_renderer.hpp"
#include "webp_file.hpp"

namespace pemo::art {

namespace {

struct Written {
  std::filesystem::path path;
  std::uint64_t bytes = 0;
};

std::expected<Written, std::string> write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return std::unexpected("cannot create " + path.parent_path().string() + ": " + ec.message());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return std::unexpected("cannot write " + path.string());
  return Written{path, bytes.size()};
}

std::expected<Written, std::string> write_webp(const std::filesystem::path& path, const Raster& image,
                                               int frame_width) {
  auto bytes = encode_lossless_webp(image, frame_width);
  if (!bytes) return std::unexpected(path.string() + ": " + bytes.error());
  return write_file(path, {reinterpret_cast<const char*>(bytes->data()), bytes->size()});
}

struct Job {
  std::size_t clip = 0;
  std::size_t skin = 0;
};

struct JobResult {
  std::expected<Written, std::string> file = std::unexpected("not run");
  std::optional<std::expected<Written, std::string>> first_frame;
  std::optional<ContactCell> cell;
  std::optional<Raster> review;  // the whole strip, for a frame sheet
};

// Runs every job on `threads` workers; each job writes only its own result slot.
template <class Work>
void run_parallel(std::size_t count, unsigned threads, Work work) {
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::jthread> pool;
  for (unsigned t = 1; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
  worker();
}

// The pages draw this clip's first frame from its own small file until the strip is decoded.
constexpr std::string_view kFirstFrameClip = "idle_loop";

std::string first_frame_name(const Skin& skin) { return std::string(skin.name) + ".webp"; }

bool wanted(const GeneratorOptions& o, std::string_view clip) {
  return o.only_clips.empty() || std::ranges::find(o.only_clips, clip) != o.only_clips.end();
}

void tally(GeneratorReport& report, const Written& w) {
  ++report.files;
  report.bytes += w.bytes;
  if (w.bytes > report.largest_bytes) {
    report.largest_bytes = w.bytes;
    report.largest = w.path.string();
  }
}

}  // namespace

std::filesystem::path sheet_path(std::string_view skin_folder, std::string_view clip) {
  return std::filesystem::path(skin_folder) / (std::string(clip) + ".webp");
}

std::expected<GeneratorReport, std::string> generate(const GeneratorOptions& options) {
  const auto& clips = clip_catalogue();
  for (const auto& name : options.only_clips) {
    if (!find_clip(name)) return std::unexpected("unknown clip " + name);
  }
  std::vector<std::vector<Pose>> poses(clips.size());
  run_parallel(clips.size(), options.threads, [&](std::size_t i) { poses[i] = clip_poses(clips[i]); });

  if (options.timeline) {
    std::vector<ClipFrames> frames;
    for (std::size_t c = 0; c < clips.size(); ++c) frames.push_back({clips[c].name, &poses[c]});
    if (auto file = write_file(*options.timeline, prop_timeline(frames)); !file) return std::unexpected(file.error());
  }

  auto layout = build_face_layout(poses);
  if (!layout) return std::unexpected(layout.error());
  const Raster faces = render_face_sheet(*layout);

  std::vector<Job> jobs;
  for (std::size_t c = 0; c < clips.size(); ++c) {
    if (!wanted(options, clips[c].name)) continue;
    for (std::size_t s = 0; s < kSkinCount; ++s) jobs.push_back({c, s});
  }
  std::vector<JobResult> results(jobs.size());
  run_parallel(jobs.size(), options.threads, [&](std::size_t i) {
    const Job& job = jobs[i];
    const Skin& skin = skins()[job.skin];
    const Raster strip = render_strip(poses[job.clip], skin);
    results[i].file =
        write_webp(options.sprites_dir / sheet_path(skin.folder, clips[job.clip].name), strip, kFrameWidth);
    if (options.first_frames && clips[job.clip].name == kFirstFrameClip) {
      results[i].first_frame =
          write_webp(*options.first_frames / first_frame_name(skin), frame_of(strip, 0), kFrameWidth);
    }
    if (options.contact_sheet) {
      results[i].cell = ContactCell{job.clip, job.skin, frame_of(strip, contact_frame(clips[job.clip].frames))};
    }
    if (options.frame_strips && std::ranges::find(reviewed_clips(), clips[job.clip].name) != reviewed_clips().end()) {
      results[i].review = strip;
    }
  });

  GeneratorReport report;
  std::vector<ContactCell> cells;
  for (std::size_t i = 0; i < results.size(); ++i) {
    auto& r = results[i];
    if (!r.file) return std::unexpected(r.file.error());
    tally(report, *r.file);
    if (r.first_frame && !*r.first_frame) return std::unexpected(r.first_frame->error());
    if (r.cell) cells.push_back(std::move(*r.cell));
    if (r.review) {
      const std::string name = std::string(clips[jobs[i].clip].name) + "_" + std::string(skins()[jobs[i].skin].name);
      if (auto sheet = write_frame_sheet(*options.frame_strips / (name + ".png"), name, *r.review); !sheet) {
        return std::unexpected(sheet.error());
      }
    }
  }
  auto face_file = write_webp(options.sprites_dir / "companion_faces.webp", faces, 0);
  if (!face_file) return std::unexpected(face_file.error());
  tally(report, *face_file);
  if (auto module = write_file(options.module_file, face_layout_module(*layout)); !module) {
    return std::unexpected(module.error());
  }
  if (options.contact_sheet) {
    if (auto sheet = write_contact_sheet(*options.contact_sheet, cells, faces); !sheet) {
      return std::unexpected(sheet.error());
    }
  }
  if (options.icons) {
    auto icons = write_icon_files(*options.icons);
    if (!icons) return std::unexpected(icons.error());
    report.files += *icons;
  }
  return report;
}

}  // namespace pemo::art

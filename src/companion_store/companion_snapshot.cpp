#include "companion_store/companion_snapshot.hpp"

#include "companion_store/companion_config.hpp"
#include "companion_store/companion_packs.hpp"
#include "companion_store/companion_stamp.hpp"
#include "companion_store/default_companion_script.hpp"
#include "core/unicode.hpp"

namespace pemo::companion_store {

const core::json::RecordFields<CompanionPackFile>& describe(std::type_identity<CompanionPackFile>) {
  using R = CompanionPackFile;
  static const core::json::RecordFields<R> fields{
      "CompanionPackFile", {core::json::field("filename", &R::filename), core::json::field("content", &R::content)}};
  return fields;
}

const core::json::RecordFields<CompanionFileProblem>& describe(std::type_identity<CompanionFileProblem>) {
  using R = CompanionFileProblem;
  static const core::json::RecordFields<R> fields{
      "CompanionFileProblem", {core::json::field("file", &R::file), core::json::field("reason", &R::reason)}};
  return fields;
}

const core::json::RecordFields<CompanionSnapshot>& describe(std::type_identity<CompanionSnapshot>) {
  using R = CompanionSnapshot;
  static const core::json::RecordFields<R> fields{
      "CompanionSnapshot",
      {core::json::field("stamp", &R::stamp), core::json::field("customOverlay", &R::custom_overlay),
       core::json::field("legacyOverride", &R::legacy_override), core::json::field("externalPacks", &R::external_packs),
       core::json::field("configDir", &R::config_dir), core::json::field("fileProblems", &R::file_problems)}};
  return fields;
}

bool differs_from_default_script(std::string_view text) {
  return core::unicode::trim(text) != core::unicode::trim(default_companion_script());
}

namespace {

// The file's text, or none: a missing file silently, any other failure listed as a problem.
std::optional<std::string> text_or_problem(FileResult<std::string> read, std::string file,
                                           std::vector<CompanionFileProblem>& problems) {
  if (read) return std::move(*read);
  if (read.error().kind != FileErrorKind::not_found)
    problems.push_back({std::move(file), std::move(read.error().text)});
  return std::nullopt;
}

// The readable packs in listing order; one that vanished is skipped, one too large, not a file or
// not UTF-8 is listed as a problem.
std::vector<CompanionPackFile> read_packs(const std::filesystem::path& folder,
                                          std::vector<CompanionFileProblem>& problems) {
  std::vector<CompanionPackFile> packs;
  for (auto& name : list_companion_packs(folder)) {
    auto content = text_or_problem(read_companion_file_limited(folder / kPacksFolderName / name, kPackLimit),
                                   std::string(kPacksFolderName) + "/" + name, problems);
    if (content) packs.push_back({std::move(name), std::move(*content)});
  }
  return packs;
}

}  // namespace

FileResult<CompanionSnapshot> load_companion_snapshot(bool& seeded, const std::filesystem::path& folder) {
  CompanionSnapshot snapshot;
  auto& problems = snapshot.file_problems;
  snapshot.custom_overlay = text_or_problem(read_companion_file_limited(folder / kOverlayFileName, kOverlayLimit),
                                            std::string(kOverlayFileName), problems);
  auto script = text_or_problem(ensure_companion_config(seeded, folder), std::string(kScriptFileName), problems);
  if (script && differs_from_default_script(*script)) snapshot.legacy_override = std::move(*script);
  snapshot.external_packs = read_packs(folder, problems);
  auto stamp = compute_companion_config_stamp(folder);
  if (!stamp) return std::unexpected(std::move(stamp.error()));
  snapshot.stamp = std::move(*stamp);
  snapshot.config_dir = core::unicode::to_valid_utf8(folder.string());
  return snapshot;
}

}  // namespace pemo::companion_store

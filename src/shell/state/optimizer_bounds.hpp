// The panel's user-placed geometry and its file optimizer_bounds.json: the record, its file form
// and reader, the read at start-up, and the debounced save (the last change of a burst less than
// 300 ms apart is the one written, 300 ms after it).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json_record.hpp"
#include "platform/host.hpp"

namespace pemo::shell::state {

struct App;

inline constexpr double kMinPanelWidth = 340.0;
inline constexpr double kMinPanelHeight = 280.0;
inline constexpr double kDefaultPanelWidth = 412.0;
inline constexpr std::uint64_t kBoundsSaveDelayMs = 300;
inline constexpr std::string_view kOptimizerBoundsFile = "optimizer_bounds.json";

struct LogicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// The first four members are saved; the others live only in memory.
struct OptimizerWindowBounds {
  double logical_x = 0.0;
  double logical_y = 0.0;
  double logical_w = kDefaultPanelWidth;
  bool customized = false;
  double panel_height = kMinPanelHeight;
  // What the program last set or a window event last showed, so its own placement's echo
  // compares equal.
  std::optional<LogicalSize> last_logical_size;
  std::optional<platform::PhysicalPosition> last_physical_position;
  bool manual_height = false;
  bool operator==(const OptimizerWindowBounds&) const = default;
};

// {"logicalX","logicalY","logicalW","customized"}, all four required.
const core::json::RecordFields<OptimizerWindowBounds>& describe(std::type_identity<OptimizerWindowBounds>);

// The file's pretty form (two spaces, no trailing newline).
[[nodiscard]] std::string optimizer_bounds_file_text(const OptimizerWindowBounds& bounds);
// An object with the four keys (others ignored, none twice) or an array of exactly four; the
// in-memory members take their defaults.
[[nodiscard]] std::expected<OptimizerWindowBounds, std::string> read_optimizer_bounds(std::string_view text);

// Setup: reads the file in `folder` (defaults on any failure) into the state and keeps its path.
void load_optimizer_bounds(App& app, const std::filesystem::path& folder);
// Copies the bounds now and writes them 300 ms later unless a newer save was scheduled meanwhile.
void schedule_optimizer_bounds_save(App& app);

// round(v), halves away from zero, clamped to 0..4,294,967,295.
[[nodiscard]] std::uint32_t round_to_u32(double v);

}  // namespace pemo::shell::state

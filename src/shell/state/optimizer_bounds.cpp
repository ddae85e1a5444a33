#include "shell/state/optimizer_bounds.hpp"

#include <cmath>
#include <set>

#include "core/atomic_file.hpp"
#include "core/diagnostics.hpp"
#include "core/json_parse.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell::state {

namespace json = core::json;

namespace {

// Larger than any file the program writes; a bigger one is not a bounds file.
constexpr std::size_t kBoundsFileCap = 64 * 1024;

// Finds a key given twice in the top-level object, which the generic value would silently merge.
class TopLevelKeys : public nlohmann::json_sax<json::Value> {
 public:
  bool repeated = false;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return ++depth_ > 0; }
  bool key(string_t& k) override {
    if (depth_ == 1 && !keys_.insert(k).second) repeated = true;
    return !repeated;
  }
  bool end_object() override { return --depth_ >= 0; }
  bool start_array(std::size_t) override { return ++depth_ > 0; }
  bool end_array() override { return --depth_ >= 0; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  int depth_ = 0;
  std::set<std::string> keys_;
};

bool has_repeated_top_level_key(std::string_view text) {
  TopLevelKeys keys;
  (void)json::Value::sax_parse(text, &keys, json::Value::input_format_t::json, false);
  return keys.repeated;
}

}  // namespace

const json::RecordFields<OptimizerWindowBounds>& describe(std::type_identity<OptimizerWindowBounds>) {
  using R = OptimizerWindowBounds;
  static const json::RecordFields<R> fields{
      "OptimizerWindowBounds",
      {json::field("logicalX", &R::logical_x), json::field("logicalY", &R::logical_y),
       json::field("logicalW", &R::logical_w), json::field("customized", &R::customized)}};
  return fields;
}

std::string optimizer_bounds_file_text(const OptimizerWindowBounds& bounds) {
  return json::to_json(bounds, json::Style::pretty);
}

std::expected<OptimizerWindowBounds, std::string> read_optimizer_bounds(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected(value.error());
  if (value->is_object() && has_repeated_top_level_key(text)) {
    return std::unexpected(std::string("duplicate field in struct OptimizerWindowBounds"));
  }
  auto bounds = json::read_value<OptimizerWindowBounds>(*value);
  if (!bounds) return std::unexpected(bounds.error());
  return *bounds;
}

void load_optimizer_bounds(App& app, const std::filesystem::path& folder) {
  const auto path = folder / kOptimizerBoundsFile;
  if (const auto text = core::read_file_capped(path, kBoundsFileCap)) {
    if (auto bounds = read_optimizer_bounds(*text)) {
      app.state.optimizer_bounds.write_or_skip([&](OptimizerWindowBounds& b) { b = *bounds; });
    }
  }
  app.state.optimizer_bounds_path.write_or_skip([&](auto& p) { p = path; });
}

void schedule_optimizer_bounds_save(App& app) {
  const auto path =
      app.state.optimizer_bounds_path.read_or(std::optional<std::filesystem::path>{}, [](const auto& p) { return p; });
  auto& bounds_lock = app.state.optimizer_bounds;
  if (bounds_lock.poisoned()) return;
  const auto copy = bounds_lock.read_or(OptimizerWindowBounds{}, [](const OptimizerWindowBounds& b) { return b; });
  if (!path) return;
  const auto generation = app.state.bounds_generation->fetch_add(1) + 1;
  app.runtime.call_after_or_at_stop(
      kBoundsSaveDelayMs, [path = *path, copy, counter = app.state.bounds_generation, generation] {
        if (counter->load() != generation) return;  // a newer save of the same burst writes instead
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        // Written whole or not at all: a crash or the quit right after a change keeps the old file.
        if (auto written = core::write_file_atomically(path, optimizer_bounds_file_text(copy)); !written) {
          core::diagnostic("Bounds", "cannot save the panel bounds: " + written.error());
        }
      });
}

std::uint32_t round_to_u32(double v) {
  if (!(v > 0.0)) return 0;  // negative and NaN
  const double r = std::round(v);
  return r >= 4294967295.0 ? 4294967295U : static_cast<std::uint32_t>(r);
}

}  // namespace pemo::shell::state

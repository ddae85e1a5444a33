// Commands over the input sensor: activity snapshots, pulses from the pages, and marking the
// program's own clipboard writes.
#include "shell/commands/bodies.hpp"

#include "sensing/activity_commands.hpp"

namespace pemo::shell::commands {

namespace {

struct PulseArgs {
  std::optional<std::uint32_t> count;
};

const core::json::RecordFields<PulseArgs>& describe(std::type_identity<PulseArgs>) {
  static const core::json::RecordFields<PulseArgs> fields{"PulseArgs", {core::json::field("count", &PulseArgs::count)}};
  return fields;
}

struct SensorView {
  sensing::SensingGate gate;
  std::shared_ptr<sensing::SensorCell> sensor;
};

ipc::Answer sample_answer(const std::expected<sensing::ActivitySample, std::string>& sample) {
  if (!sample) return std::unexpected(sample.error());
  return sensing::activity_sample_json(*sample);
}

}  // namespace

void attach_activity_bodies(ipc::Dispatcher& d, App& app) {
  d.attach("get_activity_snapshot", [&app]() -> ipc::Answer {
    auto view = app.state.companion_controller.with_or_reject([](companion::CompanionController& c) {
      return SensorView{{c.sensing, false}, c.sensor};
    });
    if (!view) return std::unexpected(view.error());
    return sample_answer(sensing::get_activity_snapshot(view->gate, *view->sensor, app.clock));
  });
  d.attach<PulseArgs>("record_activity_pulse", [&app](const PulseArgs& args) -> ipc::Answer {
    const auto count = args.count;
    auto sample = app.state.companion_controller.with_or_reject([&](companion::CompanionController& c) {
      return sensing::record_activity_pulse({c.sensing, false}, c.pending_pulses, count, *c.sensor, app.clock);
    });
    if (!sample) return std::unexpected(sample.error());
    return sample_answer(*sample);
  });
  d.attach("mark_self_clipboard_copy", [&app]() -> ipc::Answer {
    auto view = app.state.companion_controller.with_or_reject([](companion::CompanionController& c) {
      return SensorView{{c.sensing, false}, c.sensor};
    });
    if (!view) return std::unexpected(view.error());
    sensing::mark_self_clipboard_copy(view->gate.sensor_engaged, *view->sensor, app.clock);
    return std::string("null");
  });
}

}  // namespace pemo::shell::commands

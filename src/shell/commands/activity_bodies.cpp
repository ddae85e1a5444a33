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

}  // namespace

void attach_activity_bodies(ipc::Dispatcher& d, state::App& app) {
  d.attach("get_activity_snapshot", [&app]() -> ipc::Result<sensing::ActivitySample> {
    auto view = app.state.companion_controller.with_or_reject([](companion::CompanionController& c) {
      return SensorView{{c.sensing, c.perch.perched()}, c.sensor};
    });
    if (!view) return std::unexpected(view.error());
    return sensing::get_activity_snapshot(view->gate, *view->sensor, app.clock);
  });
  d.attach<PulseArgs>("record_activity_pulse", [&app](const PulseArgs& args) -> ipc::Result<sensing::ActivitySample> {
    const auto count = args.count;
    auto sample = app.state.companion_controller.with_or_reject([&](companion::CompanionController& c) {
      return sensing::record_activity_pulse({c.sensing, c.perch.perched()}, c.pending_pulses, count, *c.sensor,
                                            app.clock);
    });
    if (!sample) return std::unexpected(sample.error());
    return *sample;
  });
  d.attach("mark_self_clipboard_copy", [&app]() -> ipc::Result<ipc::Done> {
    auto view = app.state.companion_controller.with_or_reject([](companion::CompanionController& c) {
      return SensorView{{c.sensing, c.perch.perched()}, c.sensor};
    });
    if (!view) return std::unexpected(view.error());
    sensing::mark_self_clipboard_copy(view->gate.sensor_engaged, *view->sensor, app.clock);
    return ipc::kDone;
  });
}

}  // namespace pemo::shell::commands

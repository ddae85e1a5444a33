#include "shell/pet_frame_pump.hpp"

#include "shell/pet_frame_apply.hpp"

namespace pemo::shell {

namespace {

// Reports the end of an application even when a step threw, so one failure cannot stall the pump.
class PumpRunEnd {
 public:
  explicit PumpRunEnd(companion::CompanionActivityShared& shared) : shared_(shared) {}
  ~PumpRunEnd() { shared_.notify.finished(); }
  PumpRunEnd(const PumpRunEnd&) = delete;
  PumpRunEnd& operator=(const PumpRunEnd&) = delete;

 private:
  companion::CompanionActivityShared& shared_;
};

}  // namespace

void run_pet_frame_pump(state::App& app, const std::shared_ptr<companion::CompanionActivityShared>& shared) {
  // The wake-up lives inside `shared`, so it holds the record weakly; each posted application
  // holds it strongly until it has run.
  std::weak_ptr<companion::CompanionActivityShared> weak = shared;
  shared->notify.attach([&app, weak] {
    auto held = weak.lock();
    if (!held) return;
    app.host.post_to_main([&app, held] {
      const PumpRunEnd end{*held};
      apply_pet_frame(app, *held);
    });
  });
}

std::shared_ptr<companion::CompanionActivityShared> companion_activity_shared(state::App& app) {
  return app.state.companion_controller.read_or(
      std::shared_ptr<companion::CompanionActivityShared>{},
      [](const companion::CompanionController& c) { return c.activity_shared; });
}

}  // namespace pemo::shell

#include "shell/pet_frame_apply.hpp"

#include <optional>
#include <string_view>

#include "core/json_record.hpp"
#include "ipc/events.hpp"
#include "magic/magic_trigger.hpp"
#include "shell/app_magic.hpp"
#include "shell/companion_menu.hpp"
#include "shell/undo_key.hpp"
#include "shell/windows/panel_placement.hpp"
#include "shell/windows/panel_visibility.hpp"
#include "shell/windows/pet_window_helpers.hpp"

namespace pemo::shell {

namespace {

using companion::PetFrame;

// A given position wins over a follow; a follow moves the pet only while no newer drag step or
// sensing reset has happened since it was queued.
void apply_pet_position(state::App& app, const PetFrame& frame) {
  if (frame.position) {
    windows::move_pet_window(app, {frame.position->x, frame.position->y});
  } else if (frame.drag_follow && frame.drag_follow->still_current()) {
    windows::move_pet_window(app, {frame.drag_follow->x, frame.drag_follow->y});
  }
}

void apply_pet_pat(state::App& app, std::uint8_t zone) {
  if (zone < companion::kPatZoneNames.size()) (void)windows::handle_pet_pat(app, static_cast<companion::PatZone>(zone));
}

void run_pet_actions(state::App& app, const PetFrame& frame) {
  if (frame.click_through && app.host.has_window("pet"))
    (void)windows::apply_pet_click_through(app, *frame.click_through);
  if (frame.magic_bubble_tap) {
    AppMagicServices services(app);
    magic::activate_magic_bubble(services);
  }
  if (frame.toggle_optimizer) (void)windows::toggle_optimizer_window_from_pet(app);
  if (frame.pat_zone != companion::kNoPatZone) apply_pet_pat(app, frame.pat_zone);
  if (frame.quick_menu) (void)show_pet_quick_menu(app);
}

template <class Record>
void emit_if_present(platform::Host& host, std::string_view name, const std::optional<Record>& record) {
  if (record) ipc::event::emit(host, name, core::json::to_json(*record));
}

void emit_if_set(platform::Host& host, std::string_view name, bool flag) {
  if (flag) ipc::event::emit_null(host, name);
}

void emit_pet_events(platform::Host& host, const PetFrame& frame) {
  using namespace ipc::event;
  emit_if_present(host, kPetDragMotion, frame.drag_motion);
  emit_if_present(host, kPetStroll, frame.stroll);
  emit_if_present(host, kPetGaze, frame.gaze);
  emit_if_set(host, kPetDizzy, frame.dizzy);
  emit_if_present(host, kMagicState, frame.magic_state);
  if (frame.interrupt_reason) {
    emit_text(host, kCompanionInterrupt, companion::interrupt_reason_name(*frame.interrupt_reason));
  }
  emit_if_set(host, kPetDragEnded, frame.drag_ended);
  emit_if_present(host, kActivityTick, frame.activity_tick);
  emit_if_present(host, kKeyStrike, frame.key_strike);
  emit_if_present(host, kCompanionSample, frame.sample);
}

}  // namespace

void apply_pet_frame(state::App& app, companion::CompanionActivityShared& shared) {
  const PetFrame frame = companion::take_pet_frame(shared);
  apply_pet_position(app, frame);
  run_pet_actions(app, frame);
  emit_pet_events(app.host, frame);
  if (frame.magic_state) sync_undo_key(app);
}

}  // namespace pemo::shell

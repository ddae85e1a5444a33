#include "ipc/pet_payloads.hpp"

#include "core/json_write.hpp"

namespace pemo::ipc {

using core::json::Writer;

std::string serialize_pet_drag_motion(const PetDragMotion& v) {
  return Writer()
      .begin_object()
      .key("phase")
      .string(v.phase)
      .key("vx")
      .f64(v.vx)
      .key("vy")
      .f64(v.vy)
      .key("railSliding")
      .boolean(v.rail_sliding)
      .end_object()
      .take();
}

std::string serialize_pet_stroll(const PetStroll& v) {
  return Writer().begin_object().key("phase").string(v.phase).key("dir").i64(v.dir).end_object().take();
}

std::string serialize_pet_gaze(const PetGaze& v) {
  return Writer().begin_object().key("gx").f64(v.gx).key("gy").f64(v.gy).end_object().take();
}

std::string serialize_activity_tick(const ActivityTick& v) {
  Writer w;
  w.begin_object();
  sensing::write_activity_sample_members(w, v.sample);
  w.key("observedAtMs").u64(v.observed_at_ms).end_object();
  return w.take();
}

namespace {

void write_companion_sample(Writer& w, const CompanionSample& v) {
  w.begin_object()
      .key("seq")
      .u64(v.seq)
      .key("count")
      .u64(v.count)
      .key("elapsedMs")
      .u64(v.elapsed_ms)
      .key("idleMs")
      .u64(v.idle_ms)
      .key("perched")
      .boolean(v.perched)
      .key("targetChanged")
      .boolean(v.target_changed)
      .key("enabled")
      .boolean(v.enabled)
      .end_object();
}

}  // namespace

std::string serialize_companion_sample(const CompanionSample& v) {
  Writer w;
  write_companion_sample(w, v);
  return w.take();
}

std::string serialize_companion_sample_event(const CompanionSampleEvent& v) {
  Writer w;
  w.begin_object().key("sample");
  write_companion_sample(w, v.sample);
  w.key("observedAtMs").u64(v.observed_at_ms).end_object();
  return w.take();
}

std::string_view pat_zone_name(PatZone zone) {
  switch (zone) {
    case PatZone::head:
      return "head";
    case PatZone::cheek:
      return "cheek";
    case PatZone::tail:
      return "tail";
  }
  return "head";
}

std::string serialize_pet_touch_feedback(const PetTouchFeedback& v) {
  return Writer()
      .begin_object()
      .key("zone")
      .string(pat_zone_name(v.zone))
      .key("comboCount")
      .u64(v.combo_count)
      .key("comboTriggered")
      .boolean(v.combo_triggered)
      .end_object()
      .take();
}

std::string serialize_persona_switched_event(const PersonaSwitchedEvent& v) {
  Writer w;
  w.begin_object().key("presetId").optional_string(v.preset_id).key("tempoMode").optional_string(v.tempo_mode);
  w.key("muted1h");
  if (v.muted_1h) {
    w.boolean(*v.muted_1h);
  } else {
    w.null();
  }
  w.key("bubbleText").string(v.bubble_text).end_object();
  return w.take();
}

}  // namespace pemo::ipc

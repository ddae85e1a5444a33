#include "companion/pet_payloads.hpp"

namespace pemo::companion {

namespace json = core::json;

const json::RecordFields<PetDragMotion>& describe(std::type_identity<PetDragMotion>) {
  static const json::RecordFields<PetDragMotion> fields{
      "PetDragMotion",
      {json::field("phase", &PetDragMotion::phase), json::field("vx", &PetDragMotion::vx),
       json::field("vy", &PetDragMotion::vy), json::field("railSliding", &PetDragMotion::rail_sliding)}};
  return fields;
}

const json::RecordFields<PetStroll>& describe(std::type_identity<PetStroll>) {
  static const json::RecordFields<PetStroll> fields{
      "PetStroll", {json::field("phase", &PetStroll::phase), json::field("dir", &PetStroll::dir)}};
  return fields;
}

const json::RecordFields<ActivityTick>& describe(std::type_identity<ActivityTick>) {
  static const json::RecordFields<ActivityTick> fields{
      "ActivityTick", [] {
        auto list = json::inlined(&ActivityTick::sample);
        list.push_back(json::field("observedAtMs", &ActivityTick::observed_at_ms));
        return list;
      }()};
  return fields;
}

const json::RecordFields<PetGaze>& describe(std::type_identity<PetGaze>) {
  static const json::RecordFields<PetGaze> fields{"PetGaze",
                                                  {json::field("gx", &PetGaze::gx), json::field("gy", &PetGaze::gy)}};
  return fields;
}

const json::RecordFields<CompanionSample>& describe(std::type_identity<CompanionSample>) {
  static const json::RecordFields<CompanionSample> fields{
      "CompanionSample",
      {json::field("seq", &CompanionSample::seq), json::field("count", &CompanionSample::count),
       json::field("elapsedMs", &CompanionSample::elapsed_ms), json::field("idleMs", &CompanionSample::idle_ms),
       json::field("perched", &CompanionSample::perched),
       json::field("targetChanged", &CompanionSample::target_changed),
       json::field("enabled", &CompanionSample::enabled)}};
  return fields;
}

const json::RecordFields<CompanionSampleEvent>& describe(std::type_identity<CompanionSampleEvent>) {
  static const json::RecordFields<CompanionSampleEvent> fields{
      "CompanionSampleEvent",
      {json::field("sample", &CompanionSampleEvent::sample),
       json::field("observedAtMs", &CompanionSampleEvent::observed_at_ms)}};
  return fields;
}

const json::RecordFields<PetTouchFeedback>& describe(std::type_identity<PetTouchFeedback>) {
  static const json::RecordFields<PetTouchFeedback> fields{
      "PetTouchFeedback",
      {json::field("zone", &PetTouchFeedback::zone), json::field("comboCount", &PetTouchFeedback::combo_count),
       json::field("comboTriggered", &PetTouchFeedback::combo_triggered)}};
  return fields;
}

const json::RecordFields<PersonaSwitchedEvent>& describe(std::type_identity<PersonaSwitchedEvent>) {
  static const json::RecordFields<PersonaSwitchedEvent> fields{
      "PersonaSwitchedEvent",
      {json::field("presetId", &PersonaSwitchedEvent::preset_id),
       json::field("tempoMode", &PersonaSwitchedEvent::tempo_mode),
       json::field("muted1h", &PersonaSwitchedEvent::muted_1h),
       json::field("bubbleText", &PersonaSwitchedEvent::bubble_text)}};
  return fields;
}

}  // namespace pemo::companion

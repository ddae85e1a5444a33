#include "companion/loop_magic_hint.hpp"

namespace pemo::companion {

namespace {

MagicOutcome outcome_of(magic::SuggestionOutcome outcome, const magic::MagicRuntime& runtime) {
  MagicOutcome answer;
  switch (outcome.change) {
    case magic::SuggestionChange::unchanged:
      break;
    case magic::SuggestionChange::changed:
      answer.answer = MagicAnswer::view;
      break;
    case magic::SuggestionChange::suggested:
      answer.answer = MagicAnswer::hint_offered;
      answer.new_exposure = true;
      break;
    case magic::SuggestionChange::auto_muted:
      answer.answer = MagicAnswer::auto_muted;
      break;
  }
  answer.view = std::move(outcome.view);
  answer.phase_active = runtime.phase_name() != magic::MagicPhase::idle;
  return answer;
}

}  // namespace

magic::ForegroundTarget foreground_target_of(const FocusTarget* target) {
  if (!target) return {};
  magic::ForegroundTarget t;
  t.app = target->app_name;
  t.text = target->input.text;
  if (target->pid != 0) t.pid = target->pid;
  // X11 window ids fit in 32 bits; the record keeps the low half.
  if (target->window != 0) t.window_id = static_cast<std::uint32_t>(target->window);
  t.input_found = target->input.input_found;
  t.terminal = target->terminal;
  t.secure_input = target->input.secure_input;
  return t;
}

std::optional<magic::MagicPhase> RuntimeMagicHint::phase() {
  return runtime_.read_or(std::optional<magic::MagicPhase>{}, [](const magic::MagicRuntime& r) {
    return std::optional<magic::MagicPhase>(r.phase_name());
  });
}

std::optional<MagicOutcome> RuntimeMagicHint::dismiss_magic_suggestion(Instant now, std::string_view shortcut,
                                                                       bool english) {
  std::optional<MagicOutcome> answer;
  runtime_.write_or_skip([&](magic::MagicRuntime& r) {
    answer = outcome_of(magic::dismiss_magic_suggestion(r, now, shortcut, english), r);
  });
  return answer;
}

std::optional<MagicOutcome> RuntimeMagicHint::evaluate_magic_suggestion(const MagicHintInputs& in) {
  const auto settings = settings_();  // read before the runtime lock: one lock at a time
  const auto target = foreground_target_of(in.target);
  const magic::SuggestionInputs inputs{
      target, in.active ? in.idle_ms : 0, in.active, in.optimizer_visible, settings, in.english, in.now};
  std::optional<MagicOutcome> answer;
  runtime_.write_or_skip(
      [&](magic::MagicRuntime& r) { answer = outcome_of(magic::evaluate_magic_suggestion(r, inputs), r); });
  return answer;
}

}  // namespace pemo::companion

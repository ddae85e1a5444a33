// Sound commands from the pages: a named interaction cue and the preview of a typing tone mode.
#include "shell/commands/bodies.hpp"

#include "audio/sound_commands.hpp"

namespace pemo::shell::commands {

namespace {

struct CueArgs {
  std::string cue;
};

struct ToneModeArgs {
  std::string mode;
  std::optional<std::string> pianoPiece;
};

const core::json::RecordFields<CueArgs>& describe(std::type_identity<CueArgs>) {
  static const core::json::RecordFields<CueArgs> fields{"CueArgs", {core::json::field("cue", &CueArgs::cue)}};
  return fields;
}

const core::json::RecordFields<ToneModeArgs>& describe(std::type_identity<ToneModeArgs>) {
  using R = ToneModeArgs;
  static const core::json::RecordFields<R> fields{
      "ToneModeArgs", {core::json::field("mode", &R::mode), core::json::field("pianoPiece", &R::pianoPiece)}};
  return fields;
}

ipc::Result<ipc::Done> null_or_rejection(const std::expected<void, std::string>& r) {
  if (!r) return std::unexpected(r.error());
  return ipc::kDone;
}

}  // namespace

void attach_sound_bodies(ipc::Dispatcher& d, state::App& app) {
  d.attach<CueArgs>("play_interaction_sfx", [&app](const CueArgs& args) -> ipc::Result<ipc::Done> {
    return null_or_rejection(audio::play_interaction_sfx(app.state.audio_sender, args.cue));
  });
  d.attach<ToneModeArgs>("preview_typing_tone_mode", [&app](const ToneModeArgs& args) -> ipc::Result<ipc::Done> {
    const auto& piece = args.pianoPiece;
    return null_or_rejection(audio::preview_typing_tone_mode(
        app.state.audio_sender, args.mode, piece ? std::optional<std::string_view>(*piece) : std::nullopt));
  });
}

}  // namespace pemo::shell::commands

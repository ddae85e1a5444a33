// Sound commands from the pages: a named interaction cue and the preview of a typing tone mode.
#include "shell/commands/bodies.hpp"

#include "audio/sound_commands.hpp"

namespace pemo::shell::commands {

namespace {

ipc::Answer null_or_rejection(const std::expected<void, std::string>& r) {
  if (!r) return std::unexpected(r.error());
  return std::string("null");
}

}  // namespace

void attach_sound_bodies(ipc::Dispatcher& d, App& app) {
  d.attach("play_interaction_sfx", [&app](const ipc::CallArgs& args) -> ipc::Answer {
    return null_or_rejection(audio::play_interaction_sfx(app.state.audio_sender, args.text(0)));
  });
  d.attach("preview_typing_tone_mode", [&app](const ipc::CallArgs& args) -> ipc::Answer {
    const auto piece = args.opt_text(1);
    return null_or_rejection(audio::preview_typing_tone_mode(
        app.state.audio_sender, args.text(0), piece ? std::optional<std::string_view>(*piece) : std::nullopt));
  });
}

}  // namespace pemo::shell::commands

#include "shell/commands/command_handler.hpp"

#include <stdexcept>

#include "shell/commands/bodies.hpp"
#include "shell/startup.hpp"

namespace pemo::shell::commands {

std::shared_ptr<ipc::Dispatcher> build_dispatcher(state::App& app) {
  auto dispatcher = std::make_shared<ipc::Dispatcher>(app.runtime);
  attach_activity_bodies(*dispatcher, app);
  attach_preference_bodies(*dispatcher, app);
  attach_update_settings_bodies(*dispatcher, app);
  attach_update_bodies(*dispatcher, app);
  attach_agent_bodies(*dispatcher, app);
  attach_sound_bodies(*dispatcher, app);
  attach_prompt_bodies(*dispatcher, app);
  attach_companion_bodies(*dispatcher, app);
  attach_window_bodies(*dispatcher, app);
  attach_perch_bodies(*dispatcher, app);
  attach_shortcut_bodies(*dispatcher, app);
  attach_magic_bodies(*dispatcher, app);
  return dispatcher;
}

platform::CommandHandler make_command_handler(state::App& app) {
  std::shared_ptr<ipc::Dispatcher> dispatcher;
  try {
    dispatcher = build_dispatcher(app);
  } catch (const std::invalid_argument& wiring_fault) {
    fail_startup("failed to attach the command bodies", wiring_fault.what());
  }
  return [dispatcher](const platform::PageCall& call, platform::Responder respond) {
    return dispatcher->dispatch(call, std::move(respond));
  };
}

}  // namespace pemo::shell::commands

// Builds the dispatcher with every command body attached, bound to the running application.
#pragma once

#include <memory>

#include "ipc/dispatcher.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell::commands {

[[nodiscard]] std::shared_ptr<ipc::Dispatcher> build_dispatcher(state::App& app);

// The page-call handler the host is given: the dispatcher, kept alive by the handler.
[[nodiscard]] platform::CommandHandler make_command_handler(state::App& app);

}  // namespace pemo::shell::commands

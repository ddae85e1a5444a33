// The setup step: runs once on the main thread when the event loop is ready and reads what the
// user left on disk, in a fixed order.
#pragma once

#include "shell/app.hpp"

namespace pemo::shell {

void setup_app(App& app);

}  // namespace pemo::shell

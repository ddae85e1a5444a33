// Posting work to the GTK main loop from any thread. The host's call_on_main and post_to_main are
// built on this; nothing else reaches the main thread another way.
#pragma once

#include <functional>

namespace pemo::platform::gtk {

// Runs `fn` on the main loop's next turn. Safe from any thread.
void post_to_main_context(std::function<void()> fn);

}  // namespace pemo::platform::gtk

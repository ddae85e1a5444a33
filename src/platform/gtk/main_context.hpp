// Posting the pages' replies to the GTK main loop from any thread (the host's own main-thread work
// goes through its MainQueue). Always queued, never run on the poster.
#pragma once

#include <functional>

namespace pemo::platform::gtk {

// Runs `fn` on the main loop's next turn. Safe from any thread.
void post_to_main_context(std::function<void()> fn);

}  // namespace pemo::platform::gtk

#include "main_context.hpp"

#include <glib.h>

#include "core/run_caught.hpp"

namespace pemo::platform::gtk {

void post_to_main_context(std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  // An idle source always waits for the loop's next turn; g_main_context_invoke would run the
  // closure on the poster itself whenever nobody owned the context at that moment.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (void)core::run_caught("a page reply", *static_cast<std::function<void()>*>(data));
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace pemo::platform::gtk

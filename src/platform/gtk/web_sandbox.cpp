#include "web_sandbox.hpp"

#include <glib.h>

#include "gobject_ptr.hpp"

namespace pemo::platform::gtk {
namespace {

std::string first_line(const char* text) {
  std::string line = text != nullptr ? text : "";
  line = line.substr(0, line.find('\n'));
  return line.empty() ? std::string("no reason given") : line;
}

}  // namespace

Status web_sandbox_can_start(const SandboxTools& tools) {
  for (const std::string& tool : {tools.bwrap, tools.dbus_proxy}) {
    if (!g_file_test(tool.c_str(), G_FILE_TEST_IS_EXECUTABLE)) return std::unexpected(tool + " is not installed");
  }
  // The namespaces WebKit asks bubblewrap for around a web process.
  const char* argv[] = {
      tools.bwrap.c_str(), "--ro-bind",         "/",  "/",         "--unshare-pid", "--unshare-ipc", "--unshare-uts",
      "--unshare-net",     "--die-with-parent", "--", "/bin/true", nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* raw = nullptr;
  const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                                &err, &status, &raw) != FALSE;
  const GCharPtr out_text(out);
  const GCharPtr err_text(err);
  const GErrorPtr error(raw);
  if (!ran) return std::unexpected("bubblewrap cannot run: " + first_line(error->message));
  if (!g_spawn_check_wait_status(status, nullptr))
    return std::unexpected("bubblewrap cannot make its namespaces: " + first_line(err_text.get()));
  return {};
}

}  // namespace pemo::platform::gtk

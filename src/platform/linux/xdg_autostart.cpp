#include "xdg_autostart.hpp"

#include <sstream>

#include "core/atomic_file.hpp"

namespace pemo::platform::gtk {
namespace {
constexpr std::size_t kEntryCap = 64 * 1024;
}

XdgAutostart::XdgAutostart(std::filesystem::path entry_file, std::string name, std::filesystem::path executable)
    : entry_file_(std::move(entry_file)), name_(std::move(name)), executable_(std::move(executable)) {}

std::string XdgAutostart::quote_exec_argument(std::string_view argument) {
  // Quoting rules of the Exec key first, then the string escaping of the file itself (a backslash
  // is written twice again), and "%" doubled so it is not read as a field code.
  std::string out = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$') {
      out += "\\\\";
      out.push_back(c);
    } else if (c == '\\') {
      out += "\\\\\\\\";
    } else if (c == '%') {
      out += "%%";
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

std::string XdgAutostart::entry_text() const {
  std::ostringstream text;
  text << "[Desktop Entry]\n"
       << "Type=Application\n"
       << "Name=" << name_ << "\n"
       << "Exec=" << quote_exec_argument(executable_.string()) << " --autostart\n"
       << "Terminal=false\n"
       << "X-GNOME-Autostart-enabled=true\n";
  return text.str();
}

Result<bool> XdgAutostart::enabled() const {
  std::error_code ec;
  if (!std::filesystem::exists(entry_file_, ec)) return false;
  auto text = core::read_file_capped(entry_file_, kEntryCap);
  if (!text) return std::unexpected(text.error());
  return text->find("\nHidden=true") == std::string::npos &&
         text->find("X-GNOME-Autostart-enabled=false") == std::string::npos;
}

Status XdgAutostart::set(bool enabled) const {
  std::error_code ec;
  if (!enabled) {
    std::filesystem::remove(entry_file_, ec);
    if (ec) return std::unexpected("cannot remove " + entry_file_.string() + ": " + ec.message());
    return {};
  }
  std::filesystem::create_directories(entry_file_.parent_path(), ec);
  if (ec) return std::unexpected("cannot create " + entry_file_.parent_path().string() + ": " + ec.message());
  return core::write_file_atomically(entry_file_, entry_text());
}

}  // namespace pemo::platform::gtk

#include "xdg_autostart.hpp"

#include "core/atomic_file.hpp"
#include "core/unicode.hpp"

namespace pemo::platform::gtk {
namespace {

constexpr std::size_t kEntryCap = 64 * 1024;

// A desktop entry is UTF-8 text whose string values can carry a newline, tab or carriage return
// only as an escape; any other control character has no escape at all.
Status check_path(std::string_view path) {
  if (!core::unicode::is_valid_utf8(path))
    return std::unexpected(std::string("the program's path is not UTF-8 text, so it cannot start at login"));
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool escapable = c == '\n' || c == '\t' || c == '\r';
    if ((byte < 0x20 && !escapable) || byte == 0x7f) {
      return std::unexpected(std::string("the program's path holds a control character, so it cannot start at login"));
    }
  }
  return {};
}

// The autostart and icon folders belong to the user's own configuration, which dotfile managers
// often keep elsewhere behind a link: the entry goes where that link points, as every other
// program's entry does. (Only the program's own data folders refuse a link in their place.)
std::filesystem::path through_folder_link(const std::filesystem::path& file) {
  std::error_code ec;
  const auto folder = std::filesystem::canonical(file.parent_path(), ec);
  return ec ? file : folder / file.filename();
}

}  // namespace

XdgAutostart::XdgAutostart(std::filesystem::path entry_file, std::string name, std::filesystem::path executable,
                           AutostartIcon icon)
    : entry_file_(std::move(entry_file)),
      name_(std::move(name)),
      executable_(std::move(executable)),
      icon_(std::move(icon)) {}

std::string XdgAutostart::escape_string_value(std::string_view value) {
  std::string out;
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  // Readers drop a value's leading spaces unless the first is escaped.
  if (out.starts_with(' ')) out.replace(0, 1, "\\s");
  return out;
}

std::string XdgAutostart::quote_exec_argument(std::string_view argument) {
  // Inside the Exec key's double quotes a quote, backtick, dollar and backslash take a backslash;
  // "%" is doubled so it is not read as a field code. The string escaping of the file comes on top.
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
    if (c == '%') quoted.push_back('%');
  }
  quoted.push_back('"');
  return escape_string_value(quoted);
}

Result<std::string> XdgAutostart::entry_text(bool with_icon) const {
  const std::string path = executable_.string();
  if (auto usable = check_path(path); !usable) return std::unexpected(usable.error());
  // The icon's path is a plain string value; one that cannot be written as one is left out.
  std::string icon_line;
  if (with_icon && check_path(icon_.file.string()))
    icon_line = "Icon=" + escape_string_value(icon_.file.string()) + "\n";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         escape_string_value(name_) +
         "\n"
         "Exec=" +
         quote_exec_argument(path) + " --autostart\n" + icon_line +
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

Result<bool> XdgAutostart::enabled() const {
  // Missing, a link, a FIFO or a folder alike: no entry of ours.
  if (!core::open_regular_file(entry_file_)) return false;
  auto text = core::read_file_capped(entry_file_, kEntryCap);
  if (!text) return std::unexpected(text.error());
  return text->find("\nHidden=true") == std::string::npos &&
         text->find("X-GNOME-Autostart-enabled=false") == std::string::npos;
}

bool XdgAutostart::write_icon() const {
  std::error_code ec;
  std::filesystem::create_directories(icon_.file.parent_path(), ec);
  if (ec) return false;
  return core::write_file_atomically(through_folder_link(icon_.file), std::string(icon_.png.begin(), icon_.png.end()))
      .has_value();
}

Status XdgAutostart::set(bool enabled) const {
  std::error_code ec;
  if (!enabled) {
    std::filesystem::remove(entry_file_, ec);
    if (ec) return std::unexpected("cannot remove " + entry_file_.string() + ": " + ec.message());
    return {};
  }
  auto text = entry_text(has_icon() && write_icon());
  if (!text) return std::unexpected(text.error());
  std::filesystem::create_directories(entry_file_.parent_path(), ec);
  if (ec) return std::unexpected("cannot create " + entry_file_.parent_path().string() + ": " + ec.message());
  return core::write_file_atomically(through_folder_link(entry_file_), *text);
}

}  // namespace pemo::platform::gtk

// Launch at login: an XDG autostart entry that starts this executable with "--autostart". Every
// value is escaped as desktop entries require, so no path can add a line or an argument of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"

namespace pemo::platform::gtk {

// The picture the session shows beside the entry: written to `file` with the entry.
struct AutostartIcon {
  std::filesystem::path file;
  std::vector<unsigned char> png;
};

class XdgAutostart {
 public:
  XdgAutostart(std::filesystem::path entry_file, std::string name, std::filesystem::path executable,
               AutostartIcon icon = {});

  // False when the entry is missing, switched off, or anything but a regular file (never blocks).
  [[nodiscard]] Result<bool> enabled() const;
  // Writes the entry atomically (readable by the user alone), or removes it.
  Status set(bool enabled) const;

  // One Exec argument, quoted as the Exec key requires and then escaped as a string value.
  [[nodiscard]] static std::string quote_exec_argument(std::string_view argument);
  // A string value: backslash, newline, tab and carriage return escaped, a leading space kept.
  [[nodiscard]] static std::string escape_string_value(std::string_view value);
  // The entry, naming the icon's file when there is a picture; refused when the executable's
  // path holds a control character other than a newline, tab or carriage return, or is not UTF-8.
  [[nodiscard]] Result<std::string> entry_text() const { return entry_text(has_icon()); }

 private:
  [[nodiscard]] bool has_icon() const { return !icon_.file.empty() && !icon_.png.empty(); }
  [[nodiscard]] Result<std::string> entry_text(bool with_icon) const;
  // False when the picture could not be written (the entry then goes without it).
  [[nodiscard]] bool write_icon() const;

  std::filesystem::path entry_file_;
  std::string name_;
  std::filesystem::path executable_;
  AutostartIcon icon_;
};

}  // namespace pemo::platform::gtk

// Launch at login: an XDG autostart entry that starts this executable with "--autostart".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace pemo::platform::gtk {

class XdgAutostart {
 public:
  XdgAutostart(std::filesystem::path entry_file, std::string name, std::filesystem::path executable);

  [[nodiscard]] Result<bool> enabled() const;
  Status set(bool enabled) const;

  // The Exec value for one argument, quoted and escaped as desktop entries require.
  [[nodiscard]] static std::string quote_exec_argument(std::string_view argument);
  [[nodiscard]] std::string entry_text() const;

 private:
  std::filesystem::path entry_file_;
  std::string name_;
  std::filesystem::path executable_;
};

}  // namespace pemo::platform::gtk

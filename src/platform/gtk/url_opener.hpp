// Opens an address in the user's default application. Only web and mail addresses are opened.
#pragma once

#include <string_view>

#include "platform/host.hpp"

namespace pemo::platform::gtk {

[[nodiscard]] bool is_openable_url(std::string_view url);
Status open_url_with_default_app(std::string_view url);

}  // namespace pemo::platform::gtk

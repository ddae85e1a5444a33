#include "url_opener.hpp"

#include <string>

#include <gio/gio.h>

#include "gobject_ptr.hpp"

namespace pemo::platform::gtk {

bool is_openable_url(std::string_view url) {
  const GCharPtr scheme(g_uri_parse_scheme(std::string(url).c_str()));
  if (!scheme) return false;
  const GCharPtr lower(g_ascii_strdown(scheme.get(), -1));  // schemes are case-insensitive
  const std::string_view s(lower.get());
  return s == "http" || s == "https" || s == "mailto" || s == "tel";
}

Status open_url_with_default_app(std::string_view url) {
  if (!is_openable_url(url)) return std::unexpected("only web and mail addresses are opened");
  const std::string text(url);
  GError* raw = nullptr;
  if (g_app_info_launch_default_for_uri(text.c_str(), nullptr, &raw) != FALSE) return {};
  const GErrorPtr first(raw);
  // Without a desktop's handler database, xdg-open still knows the user's browser.
  const char* argv[] = {"xdg-open", text.c_str(), nullptr};
  raw = nullptr;
  if (g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &raw) !=
      FALSE) {
    return {};
  }
  const GErrorPtr second(raw);
  return std::unexpected(std::string("cannot open the address: ") + (first ? first->message : "") + "; " +
                         (second ? second->message : ""));
}

}  // namespace pemo::platform::gtk

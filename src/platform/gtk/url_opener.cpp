#include "url_opener.hpp"

#include <algorithm>
#include <string>

#include <gio/gio.h>

#include "gobject_ptr.hpp"

namespace pemo::platform::gtk {
namespace {

bool has_control_character(std::string_view url) {
  return std::ranges::any_of(url, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A web address names a host and holds no space anywhere: "http:/etc/passwd" or "https:" alone
// would be read by some handlers as a local path.
bool is_web_address(const std::string& url) {
  if (url.find(' ') != std::string::npos) return false;
  GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return false;
  const char* host = g_uri_get_host(parsed);
  const bool named = host != nullptr && host[0] != '\0';
  g_uri_unref(parsed);
  return named;
}

// A mail address may not ask the mail program to attach a file ("attach" for most of them,
// "attachment" for Thunderbird), however the parameter's name is spelt or encoded.
bool is_mail_address(const std::string& url) {
  GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return false;
  const char* query = g_uri_get_query(parsed);
  bool attaches = false;
  bool readable = true;
  if (query != nullptr) {
    GHashTable* params = g_uri_parse_params(query, -1, "&;", G_URI_PARAMS_CASE_INSENSITIVE, nullptr);
    readable = params != nullptr;
    if (params != nullptr) {
      attaches =
          g_hash_table_contains(params, "attach") != FALSE || g_hash_table_contains(params, "attachment") != FALSE;
      g_hash_table_unref(params);
    }
  }
  g_uri_unref(parsed);
  return readable && !attaches;
}

}  // namespace

bool is_openable_url(std::string_view url) {
  if (has_control_character(url)) return false;
  const std::string text(url);
  const GCharPtr scheme(g_uri_parse_scheme(text.c_str()));
  if (!scheme) return false;
  const GCharPtr lower(g_ascii_strdown(scheme.get(), -1));  // schemes are case-insensitive
  const std::string_view s(lower.get());
  if (s == "http" || s == "https") return is_web_address(text);
  if (s == "mailto") return is_mail_address(text);
  return s == "tel";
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

#include "webkit_scheme.hpp"

#include <string>

#include "gobject_ptr.hpp"

namespace pemo::platform::gtk {
namespace {

void fail(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* resolver = static_cast<const AssetResolver*>(data);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_app_url(uri)) {
    fail(request, "not an address of this application");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto asset = (*resolver)(path != nullptr ? path : "");
  if (!asset) {
    fail(request, "no such file");
    return;
  }
  auto* served = new ServedAsset(std::move(*asset));
  GInputStream* raw =
      g_memory_input_stream_new_from_data(served->bytes.data(), static_cast<gssize>(served->bytes.size()), nullptr);
  // The bytes live as long as the stream that reads them.
  g_object_set_data_full(G_OBJECT(raw), "pemo-served", served, [](gpointer p) { delete static_cast<ServedAsset*>(p); });
  const auto stream = adopt(raw);
  const auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(served->bytes.size())));
  webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kAppOrigin).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // The headers given here replace the response's own, content type included; nosniff reads it
  // from them.
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (served->content_type == "text/html") {
    // The page's own policy as a header too, so it holds from the first byte, before the parser
    // reaches the meta tag.
    const std::string policy = content_security_policy_of(served->bytes);
    if (!policy.empty()) soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

std::string content_security_policy_of(std::string_view html) {
  constexpr std::string_view tag = R"(<meta http-equiv="Content-Security-Policy" content=")";
  const auto start = html.find(tag);
  if (start == std::string_view::npos) return {};
  const auto from = start + tag.size();
  const auto end = html.find('"', from);
  if (end == std::string_view::npos) return {};
  const std::string_view policy = html.substr(from, end - from);
  // A policy that would need decoding, or a line break that would split the header, is not copied.
  if (policy.find_first_of("&\r\n") != std::string_view::npos) return {};
  return std::string(policy);
}

namespace {

bool is_inside(std::string_view origin, std::string_view uri) {
  return uri == origin || (uri.starts_with(origin) && uri.substr(origin.size()).starts_with('/'));
}

}  // namespace

bool is_app_url(std::string_view uri) { return is_inside(kAppOrigin, uri); }

std::string_view pages_origin() {
#ifdef PEMO_DEV_SERVER
  return PEMO_DEV_SERVER;
#else
  return kAppOrigin;
#endif
}

bool is_pages_url(std::string_view uri) { return is_inside(pages_origin(), uri); }

std::string pages_url_pattern() {
  const std::string_view origin = pages_origin();
  const std::size_t host = origin.find("://") + 3;
  const std::size_t port = origin.find(':', host);
  return std::string(origin.substr(0, port)) + "/*";
}

void register_app_scheme(WebKitWebContext* context, const AssetResolver* resolver) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &serve, const_cast<AssetResolver*>(resolver),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace pemo::platform::gtk

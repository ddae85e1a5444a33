// The program's own origin, pemo://app, whose "/" is the embedded front-end build. The scheme is
// registered secure and CORS-enabled so module scripts with `crossorigin` load from it.
#pragma once

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "platform/host.hpp"

namespace pemo::platform::gtk {

inline constexpr std::string_view kAppScheme = "pemo";
inline constexpr std::string_view kAppOrigin = "pemo://app";

// The content-security policy a page declares in its meta tag, as our page build writes it; empty
// when there is none.
[[nodiscard]] std::string content_security_policy_of(std::string_view html);

// True for an address inside the program's origin.
[[nodiscard]] bool is_app_url(std::string_view uri);

// Serves every request of the scheme through `resolver`, which must outlive the context.
void register_app_scheme(WebKitWebContext* context, const AssetResolver* resolver);

}  // namespace pemo::platform::gtk

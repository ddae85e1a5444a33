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

// Where the windows load their pages from and the one origin whose pages reach the program: its
// own, or in a development build (CMake setting PEMO_DEV_SERVER) Vite's dev server on this
// computer, which no other build lets in.
[[nodiscard]] std::string_view pages_origin();
// True for an address inside the pages' origin.
[[nodiscard]] bool is_pages_url(std::string_view uri);
// The pattern that picks the pages' addresses for the scripts the host injects (WebKit matches
// their host, not their port; the host checks the whole origin of every message itself).
[[nodiscard]] std::string pages_url_pattern();

// Serves every request of the scheme through `resolver`, which must outlive the context.
void register_app_scheme(WebKitWebContext* context, const AssetResolver* resolver);

}  // namespace pemo::platform::gtk

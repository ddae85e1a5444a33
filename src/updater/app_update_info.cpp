#include "updater/app_update_info.hpp"

namespace pemo::updater {

namespace json = core::json;

const json::RecordFields<AppUpdateInfo>& describe(std::type_identity<AppUpdateInfo>) {
  using R = AppUpdateInfo;
  static const json::RecordFields<R> fields{
      "AppUpdateInfo",
      {json::field("version", &R::version), json::field("currentVersion", &R::current_version),
       json::field("notes", &R::notes), json::field("pubDate", &R::pub_date),
       json::field("downloadUrl", &R::download_url), json::defaulted("fallbackUrls", &R::fallback_urls),
       json::field("signature", &R::signature), json::field("mandatory", &R::mandatory),
       json::field("minSupportedVersion", &R::min_supported_version), json::field("isRollback", &R::is_rollback),
       json::field("channel", &R::channel), json::field("endpointUsed", &R::endpoint_used),
       json::field("fallbackBrowserUrl", &R::fallback_browser_url)}};
  return fields;
}

}  // namespace pemo::updater

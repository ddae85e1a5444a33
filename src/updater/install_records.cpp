#include "updater/install_records.hpp"

namespace pemo::updater {

namespace json = core::json;

const json::RecordFields<UpdateProgress>& describe(std::type_identity<UpdateProgress>) {
  using R = UpdateProgress;
  static const json::RecordFields<R> fields{
      "UpdateProgress",
      {json::field("phase", &R::phase), json::field("downloadedBytes", &R::downloaded_bytes),
       json::field("totalBytes", &R::total_bytes), json::field("percent", &R::percent)}};
  return fields;
}

const json::RecordFields<UpdateInstallResult>& describe(std::type_identity<UpdateInstallResult>) {
  using R = UpdateInstallResult;
  static const json::RecordFields<R> fields{
      "UpdateInstallResult",
      {json::field("ok", &R::ok), json::field("installedVersion", &R::installed_version),
       json::field("stagedPath", &R::staged_path), json::field("requiresManualDownload", &R::requires_manual_download),
       json::field("fallbackBrowserUrl", &R::fallback_browser_url), json::field("errorCode", &R::error_code),
       json::field("message", &R::message)}};
  return fields;
}

}  // namespace pemo::updater

#include "updater/app_update_info.hpp"

namespace pemo::updater {

namespace json = core::json;

json::Read<prefs::ReleaseChannel> read_release_channel(const json::Value& v) {
  const auto index = json::read_enum(v, prefs::kReleaseChannelNames);
  if (!index) return std::unexpected(index.error());
  return static_cast<prefs::ReleaseChannel>(*index);
}

void write_app_update_info(json::Writer& w, const AppUpdateInfo& v) {
  w.begin_object();
  w.key("version").string(v.version);
  w.key("currentVersion").string(v.current_version);
  w.key("notes").string(v.notes);
  w.key("pubDate").optional_string(v.pub_date);
  w.key("downloadUrl").string(v.download_url);
  w.key("fallbackUrls").begin_array();
  for (const auto& url : v.fallback_urls) w.string(url);
  w.end_array();
  w.key("signature").string(v.signature);
  w.key("mandatory").boolean(v.mandatory);
  w.key("minSupportedVersion").optional_string(v.min_supported_version);
  w.key("isRollback").boolean(v.is_rollback);
  w.key("channel").string(prefs::spelling(v.channel));
  w.key("endpointUsed").string(v.endpoint_used);
  w.key("fallbackBrowserUrl").string(v.fallback_browser_url);
  w.end_object();
}

std::string serialize_app_update_info(const AppUpdateInfo& v) {
  json::Writer w;
  write_app_update_info(w, v);
  return w.take();
}

json::Read<AppUpdateInfo> read_app_update_info(const json::Value& v) {
  AppUpdateInfo out;
  const auto read_urls = [](const json::Value& list) { return json::read_list(list, json::read_string); };
  auto read = json::RecordReader(v, "AppUpdateInfo")
                  .required("version", out.version, json::read_string)
                  .required("currentVersion", out.current_version, json::read_string)
                  .required("notes", out.notes, json::read_string)
                  .optional("pubDate", out.pub_date, json::read_string)
                  .required("downloadUrl", out.download_url, json::read_string)
                  .defaulted("fallbackUrls", out.fallback_urls, read_urls)
                  .required("signature", out.signature, json::read_string)
                  .required("mandatory", out.mandatory, json::read_bool)
                  .optional("minSupportedVersion", out.min_supported_version, json::read_string)
                  .required("isRollback", out.is_rollback, json::read_bool)
                  .required("channel", out.channel, read_release_channel)
                  .required("endpointUsed", out.endpoint_used, json::read_string)
                  .required("fallbackBrowserUrl", out.fallback_browser_url, json::read_string)
                  .read();
  if (!read) return std::unexpected(read.error());
  return out;
}

}  // namespace pemo::updater

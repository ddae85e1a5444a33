#include "prompt/model_service_texts.hpp"

#include <array>
#include <utility>

#include "core/json_parse.hpp"
#include "core/unicode.hpp"

namespace pemo::prompt {
namespace {

struct Bilingual {
  std::string_view zh;
  std::string_view en;
};

// In the order of ServiceText.
constexpr std::array<Bilingual, 20> kTexts{{
    {"请先填写 API Key。", "Please enter your API Key first."},
    {"连接接口失败：", "Connection failed: "},
    {"模型响应超时（14s），请检查网络或接口配置。", "Request timed out (14s). Please check your network or endpoint."},
    {"请填写 API Key。", "API Key is required."},
    {"请填写模型名称。", "Model ID is required."},
    {"连接超时（8s），请检查网络或接口地址。", "Connection timed out (8s)."},
    {"连接失败：", "Connection failed: "},
    {"连接正常（", "Connected ("},
    {" ms）", " ms)"},
    {"账户 API 余额不足 (402)，请前往平台充值或切换自定义接口。",
     "Insufficient API balance (402). Please top up your account or switch to Custom API."},
    {"API Key 无效或与接口地址不匹配 (401)。", "Invalid API Key or mismatched Base URL (401)."},
    {"请求频率超限 (429)，请稍后重试。", "Rate limit reached (429). Please retry shortly."},
    {"接口地址或模型名称不存在 (404)。", "Endpoint or Model ID not found (404)."},
    {"接口错误 (", "API error ("},
    {")：", "): "},
    {"公网接口地址请使用 https（http 只用于本机或局域网地址），请求未发送。",
     "use https for this endpoint (plain http only works for this computer or a local network); nothing was sent."},
    {"接口地址只能以 http:// 或 https:// 开头，请求未发送。",
     "the endpoint must start with http:// or https://; nothing was sent."},
    {"API Key 含有换行或控制字符，请重新粘贴，请求未发送。",
     "the API Key contains a line break or control character; paste it again. Nothing was sent."},
    {"回复文本超出 16 MiB 上限，已停止接收。", "reply text exceeds the 16 MiB limit; the rest was not received."},
    {"模型回复在结束前中断，已保留收到的内容。",
     "The reply was cut off before the model finished it; the text received so far is kept."},
}};

constexpr std::size_t kDetailFallbackScalars = 160;
constexpr std::size_t kDetailMaxScalars = 300;

[[nodiscard]] bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

[[nodiscard]] std::string error_detail(std::string_view body) {
  if (auto parsed = core::json::parse(body)) {
    if (auto message = extract_api_error_message(*parsed)) {
      return std::string(core::unicode::take_scalars(*message, kDetailMaxScalars));
    }
  }
  return std::string(core::unicode::take_scalars(body, kDetailFallbackScalars));
}

}  // namespace

std::string_view service_text(ServiceText id, bool english) {
  const auto& t = kTexts.at(static_cast<std::size_t>(id));
  return english ? t.en : t.zh;
}

std::string send_failure_detail(const net::Error& error, bool english) {
  using net::UrlProblem;
  if (error.kind == net::ErrorKind::invalid_header) {
    return std::string(service_text(ServiceText::key_not_a_header, english));
  }
  if (error.url_problem == UrlProblem::plain_http_public_host) {
    return std::string(service_text(ServiceText::plain_http_refused, english));
  }
  if (error.url_problem == UrlProblem::unsupported_scheme) {
    return std::string(service_text(ServiceText::scheme_refused, english));
  }
  return error.description;
}

std::optional<std::string> extract_api_error_message(const core::json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  const auto error = value.find("error");
  if (error == value.end() || !error->is_object()) return std::nullopt;
  const auto message = error->find("message");
  if (message == error->end() || !message->is_string()) return std::nullopt;
  return message->get<std::string>();
}

std::string describe_api_error(std::uint16_t status, std::string_view body, bool english) {
  const std::string lower = core::unicode::to_lower(body);
  if (status == 402 || contains(lower, "insufficient_balance") || contains(lower, "insufficient balance")) {
    return std::string(service_text(ServiceText::insufficient_balance, english));
  }
  if (status == 401 || contains(lower, "authentication_error") || contains(lower, "invalid_api_key")) {
    return std::string(service_text(ServiceText::invalid_key, english));
  }
  if (status == 429) return std::string(service_text(ServiceText::rate_limited, english));
  if (status == 404) return std::string(service_text(ServiceText::not_found, english));
  std::string out(service_text(ServiceText::api_error_open, english));
  out += std::to_string(status);
  out += service_text(ServiceText::api_error_close, english);
  out += error_detail(body);
  return out;
}

}  // namespace pemo::prompt

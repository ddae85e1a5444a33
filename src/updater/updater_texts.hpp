// Every text the updater shows or returns. The updater speaks Simplified Chinese only, whatever
// the interface language, so this table has one column.
#pragma once

#include <string_view>

namespace pemo::updater::texts {

// Signature failures, in the order of SignatureCheckFailure.
inline constexpr std::string_view kInvalidBase64 = "签名或公钥 Base64 编码格式无效";
inline constexpr std::string_view kInvalidPublicKey = "更新公钥 Minisign 格式无效";
inline constexpr std::string_view kInvalidSignatureStructure = "更新包 .sig 签名结构无效";
inline constexpr std::string_view kUnsupportedAlgorithm = "不支持的签名算法标识";
inline constexpr std::string_view kKeyIdMismatch = "更新包签名 Key ID 与内置公钥不匹配";
inline constexpr std::string_view kNonCanonicalScalar = "拒绝非规范 Ed25519 标量 (S >= L)";
inline constexpr std::string_view kInvalidPoint = "无效的 Ed25519 曲线点编码";
inline constexpr std::string_view kSignatureMismatch = "更新包 Ed25519 数字签名校验失败（文件可能被篡改）";
inline constexpr std::string_view kGlobalSignatureMismatch = "更新包 Trusted Comment 全局签名校验失败";

// Manifest evaluation failures; a prefix is followed directly by its detail.
inline constexpr std::string_view kManifestJsonPrefix = "更新清单 JSON 解析失败: ";
inline constexpr std::string_view kInvalidCurrentVersionPrefix = "无效的当前版本号: ";
inline constexpr std::string_view kInvalidRemoteVersionPrefix = "远程更新清单版本号格式无效: ";
inline constexpr std::string_view kMissingDownload = "更新清单缺少下载地址或签名字段";
inline constexpr std::string_view kNoPlatformPackagePrefix = "更新清单未提供当前架构 (";
inline constexpr std::string_view kNoPlatformPackageSuffix = ") 的安装包";
inline constexpr std::string_view kInsecurePackageUrlPrefix = "拒绝非 HTTPS 更新包下载地址: ";
inline constexpr std::string_view kMissingSignature = "更新包缺少数字签名 (.sig)";

// Update check: failure texts of one candidate, the outcome codes.
inline constexpr std::string_view kConnectFailedPrefix = "连接更新源失败: ";
inline constexpr std::string_view kHttpStatusPrefix = "更新源返回 HTTP ";
inline constexpr std::string_view kManifestTooLarge = "更新清单超出 1 MiB 上限";
// A 404's marker in the last-failure slot; never shown.
inline constexpr std::string_view kNoManifestYet = "NO_RELEASE_MANIFEST_YET";
inline constexpr std::string_view kClientInitFailed = "HTTP_CLIENT_INIT_FAILED";
inline constexpr std::string_view kCheckUnavailable = "UPDATE_CHECK_UNAVAILABLE";

// Update settings commands.
inline constexpr std::string_view kInvalidChannelPrefix = "无效的更新通道: ";

}  // namespace pemo::updater::texts

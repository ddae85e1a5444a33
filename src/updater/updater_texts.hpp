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

// Install: the failure codes and their texts; a prefix is followed directly by its detail.
inline constexpr std::string_view kPermissionDeniedCode = "UPDATE_PERMISSION_DENIED";
inline constexpr std::string_view kPermissionDenied =
    "当前应用目录处于只读保护状态，请通过发布页下载最新安装包覆盖安装。";
inline constexpr std::string_view kHttpClientErrorCode = "HTTP_CLIENT_ERROR";
inline constexpr std::string_view kInsecureDownloadCode = "INSECURE_DOWNLOAD_URL";
inline constexpr std::string_view kInsecureDownloadPrefix = "拒绝非 HTTPS 更新下载地址: ";
inline constexpr std::string_view kDownloadFailedCode = "DOWNLOAD_FAILED";
inline constexpr std::string_view kDownloadFailedPrefix = "下载更新包失败: ";
inline constexpr std::string_view kDownloadHttpErrorCode = "DOWNLOAD_HTTP_ERROR";
inline constexpr std::string_view kDownloadHttpErrorPrefix = "下载更新包返回 HTTP ";
inline constexpr std::string_view kArchiveTooLargeCode = "ARCHIVE_TOO_LARGE";
inline constexpr std::string_view kArchiveTooLarge = "更新包体积超出安全上限 (180 MB)";
inline constexpr std::string_view kStreamInterruptedCode = "DOWNLOAD_STREAM_INTERRUPTED";
inline constexpr std::string_view kSignatureInvalidCode = "SIGNATURE_INVALID";
inline constexpr std::string_view kStagingIoErrorCode = "STAGING_IO_ERROR";
inline constexpr std::string_view kLaunchFailedCode = "INSTALLER_LAUNCH_FAILED";
inline constexpr std::string_view kLaunchFailedPrefix = "启动 Linux 升级安装器失败: ";
inline constexpr std::string_view kOfferUnknownCode = "UPDATE_OFFER_UNKNOWN";
inline constexpr std::string_view kOfferUnknown = "更新信息未经本次运行的检查确认，已拒绝安装，请重新检查更新。";
// "v" + version + this.
inline constexpr std::string_view kInstallStartedSuffix = " 数字签名校验通过并已就绪，正在完成升级替换。";

// Update settings commands.
inline constexpr std::string_view kInvalidChannelPrefix = "无效的更新通道: ";

}  // namespace pemo::updater::texts

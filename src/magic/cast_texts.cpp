#include "magic/cast_texts.hpp"

#include <array>

namespace pemo::magic {

namespace {

struct Texts {
  std::string_view english;
  std::string_view chinese;
};

// In the order of CastFailure.
constexpr std::array<Texts, 9> kFailureTexts{{
    {"✦ Release the shortcut keys, then try again", "✦ 请先松开快捷键，再按一次施法"},
    {"✦ Clipboard is busy—input not read, please retry", "✦ 剪贴板正被其他程序占用，未读取输入框，请稍后重试"},
    {"✦ Please grant macOS Accessibility permission first", "✦ 请先在设置中授予 macOS「辅助功能」权限后再施法"},
    {"✦ Magic is disabled in terminals & password fields for safety", "✦ 为保护安全，终端与密码框内不执行魔法替换哦"},
    {"✦ Focus an editable input box with text first", "✦ 请先将光标放在包含文字的输入框内再按快捷键施法"},
    {"✦ Detected secret key/token—upload blocked automatically", "✦ 检测到疑似密钥或私钥凭证，已自动拦截上传"},
    {"✦ Model returned empty content—original input preserved", "✦ 模型返回为空，已为你完整保留原输入框文案"},
    {"✦ Could not write back or copy the result—original input kept", "✦ 结果未能写回也未能复制，原输入框文案已保留"},
    {"✦ Original text copied back to clipboard—press Ctrl+V to restore",
     "✦ 原文已复制回剪贴板，切回原输入框按 Ctrl+V 即可恢复"},
}};

}  // namespace

std::string_view cast_failure_text(CastFailure failure, bool english) {
  const Texts& t = kFailureTexts.at(static_cast<std::size_t>(failure));
  return english ? t.english : t.chinese;
}

std::string engine_failure_text(std::string_view engine_text) { return "✦ " + std::string(engine_text); }

std::string undo_clipboard_failure_text(std::string_view error, bool english) {
  if (english) {
    return "Undo failed: could not write to the clipboard (" + std::string(error) +
           "). The original text is kept; try undo again.";
  }
  return "撤回失败：写入剪贴板出错（" + std::string(error) + "），原文仍保留，可再次撤回。";
}

}  // namespace pemo::magic

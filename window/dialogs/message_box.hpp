// Modal message boxes described by message-box style bits: which buttons,
// which icon, which button is the default.
#pragma once

#include <QString>

namespace suanpan {

// The button that closed a message box.
enum class MessageResult { OK = 0, Cancel = 1, Abort = 2, Retry = 3, Ignore = 4, Yes = 5, No = 6 };

// The style bits that showMessage understands; a style is one button set,
// plus at most one icon, plus at most one default button.
namespace message_style {
inline constexpr unsigned kOk = 0x0;                 // 确定
inline constexpr unsigned kOkCancel = 0x1;           // 确定 取消
inline constexpr unsigned kAbortRetryIgnore = 0x2;   // 中止 重试 忽略
inline constexpr unsigned kYesNoCancel = 0x3;        // 是 否 取消
inline constexpr unsigned kYesNo = 0x4;              // 是 否
inline constexpr unsigned kRetryCancel = 0x5;        // 重试 取消
inline constexpr unsigned kCancelTryContinue = 0x6;  // 取消 重试 继续
inline constexpr unsigned kButtonSetMask = 0xF;
inline constexpr unsigned kIconStop = 0x10;
inline constexpr unsigned kIconQuestion = 0x20;
inline constexpr unsigned kIconExclamation = 0x30;
inline constexpr unsigned kIconInformation = 0x40;
inline constexpr unsigned kIconMask = 0xF0;
inline constexpr unsigned kDefaultButton1 = 0x000;
inline constexpr unsigned kDefaultButton2 = 0x100;
inline constexpr unsigned kDefaultButton3 = 0x200;
inline constexpr unsigned kDefaultButton4 = 0x300;
inline constexpr unsigned kDefaultButtonMask = 0xF00;
}  // namespace message_style

// Shows `text` in a box modal to the whole program, with no owner window,
// and returns the button the user chose. `title` empty shows "信息：".
//
// Escape and the close box answer Cancel in a box with a Cancel button and
// OK in a box with only OK; the other boxes (Abort/Retry/Ignore, Yes/No)
// have no close box and ignore Escape. In the Cancel/Try Again/Continue box,
// 重试 and 继续 have no result of their own and answer OK. A default-button number past
// the last button makes the first one the default; an unknown button set
// shows the OK box; bits other than the button set, the icon and the default
// button are ignored.
MessageResult showMessage(const QString& text, unsigned style, const QString& title = {});

}  // namespace suanpan

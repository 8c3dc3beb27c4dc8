#pragma once

#include <QPixmap>
#include <QStyle>
#include <array>

namespace suanpan {

// The picture of a message box's icon, `side` pixels square: the style's
// standard icon for `which`.
QPixmap messageIconPicture(const QStyle& style, QStyle::StandardPixmap which, int side);

// The message box icons whose pictures the Fusion style draws itself, and
// the files they are kept in when the program is built.
struct MessageIconFile {
    QStyle::StandardPixmap which;
    const char* name;
};
inline constexpr std::array<MessageIconFile, 4> kMessageIconFiles{{
    {QStyle::SP_MessageBoxCritical, "critical.png"},
    {QStyle::SP_MessageBoxQuestion, "question.png"},
    {QStyle::SP_MessageBoxWarning, "warning.png"},
    {QStyle::SP_MessageBoxInformation, "information.png"},
}};

}  // namespace suanpan

// The conversion that each platform does its own way: gbk_linux.cpp,
// gbk_windows.cpp.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace suanpan::platform {

// GBK (code page 936) bytes, at least one of them not ASCII, to text, with
// the handling of malformed bytes that fromGbk describes.
QString decodeGbk(std::string_view bytes);

// Text with at least one character that is not ASCII, to GBK, as toGbk does.
std::string encodeGbk(QStringView text);

}  // namespace suanpan::platform

// What the program does differently on each platform it runs on. Each
// platform has its own file: platform_linux.cpp, platform_windows.cpp.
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

// The 宋体 face that every text of the program is set in, and where it comes
// from on systems that do not have it.
#pragma once

#include <QFont>

class QScreen;

namespace suanpan {

// Makes "宋体" resolve to an installed Song-style face (SimSun itself where
// it exists, else AR PL UMing or a Noto CJK face). Safe to call any number of
// times; only the first call changes anything.
void installFontSubstitutes();

// The font of the program's dialogs: 宋体 at 9 points on `screen` (the
// primary screen when null), its character height in pixels rounded as the
// points-to-pixels conversion of a dialog font rounds.
QFont dialogFont(const QScreen* screen);

}  // namespace suanpan

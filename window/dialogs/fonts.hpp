// The 宋体 face that every text of the program is set in, and where it comes
// from on systems that do not have it.
#pragma once

#include <QFont>

class QScreen;

namespace suanpan {

// The installed face that every text is set in: 宋体 itself where it is
// installed, else the first installed of the faces that stand in for it
// (SimSun, AR PL UMing CN, Noto Serif CJK SC, Noto Sans CJK SC), looked up
// once. Named directly, the face is found at once for each new font, where
// asking for 宋体 on a system without it has Qt search for it and then list
// fallback families for it and for its stand-in. With none of them
// installed, 宋体 with the stand-ins as its substitutes.
const QString& songFace();

// The "宋体" face at a character height in pixels (internal leading not
// counted): songFace(), at normal weight.
QFont songFont(int characterHeight);

// The font of the program's dialogs: songFace() at 9 points on `screen` (the
// primary screen when null), its character height in pixels rounded as the
// points-to-pixels conversion of a dialog font rounds.
QFont dialogFont(const QScreen* screen);

}  // namespace suanpan

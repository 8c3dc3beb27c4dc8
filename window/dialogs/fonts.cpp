/*
 * Chooses once the face every text is set in and makes fonts of it at a pixel height. songFace
 * keeps its pick in a function-local static on the first call, which reads the font database and
 * so needs the application object. dialogFont and songFont each start from that face and force
 * normal weight and upright style.
 */
#include "fonts.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <cmath>

#include "dialog_units.hpp"

namespace suanpan {

namespace {

constexpr int kDialogPoints = 9;
constexpr int kPointsPerInch = 72;

const QString kSongName = QStringLiteral(u"宋体");

// The faces that stand in for 宋体, best first.
const QStringList& songStandIns() {
    static const QStringList faces = {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                                      QStringLiteral("Noto Serif CJK SC"),
                                      QStringLiteral("Noto Sans CJK SC")};
    return faces;
}

}  // namespace

const QString& songFace() {
    static const QString face = [] {
        const QStringList installed = QFontDatabase::families();
        const auto has = [&installed](const QString& name) {
            return installed.contains(name, Qt::CaseInsensitive);
        };
        // The match ignores case, and what is returned is the program's own spelling of the name,
        // not the installed family's.
        if (has(kSongName)) return kSongName;
        for (const QString& standIn : songStandIns()) {
            if (has(standIn)) return standIn;
        }
        // A font asked for as 宋体 then still finds a stand-in installed
        // later, or under another name.
        QFont::insertSubstitutions(kSongName, songStandIns());
        return kSongName;
    }();
    return face;
}

QFont dialogFont(const QScreen* screen) {
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const int dotsPerInch =
        screen != nullptr ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
    QFont font(songFace());
    // 9 points at 96 dots per inch gives 9 × 96 ÷ 72 = 12 pixels; at 100 dpi, 900 ÷ 72 = 12.5
    // rounds up to 13.
    font.setPixelSize(mulDiv(kDialogPoints, dotsPerInch, kPointsPerInch));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

QFont songFont(int characterHeight) {
    QFont font(songFace());
    font.setPixelSize(characterHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

}  // namespace suanpan

#include "fonts.hpp"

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

}  // namespace

void installFontSubstitutes() {
    static const bool installed = [] {
        QFont::insertSubstitutions(
            QStringLiteral(u"宋体"),
            {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
             QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
        return true;
    }();
    (void)installed;
}

QFont dialogFont(const QScreen* screen) {
    installFontSubstitutes();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const int dotsPerInch =
        screen != nullptr ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
    QFont font(QStringLiteral(u"宋体"));
    font.setPixelSize(mulDiv(kDialogPoints, dotsPerInch, kPointsPerInch));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

}  // namespace suanpan

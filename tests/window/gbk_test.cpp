// The GBK converter against the tests' own GBK table (itself checked
// against glibc's converter) on every text the window shows, and on
// malformed bytes.
#include <QTest>

#include <string>

#include "gbk_table.hpp"
#include "text/gbk.hpp"

using suanpan::fromGbk;
using suanpan::toGbk;

namespace {

// Encodes through the tests' own table, which takes UTF-8, so every expected byte string comes
// from a converter separate from the one under test.
std::string referenceGbk(const QString& text) {
    return tally::testing::gbk(text.toUtf8().toStdString());
}

}  // namespace

// Checks toGbk and fromGbk both ways: the program's texts must survive a round trip byte for byte,
// malformed input must lose only its bad bytes, and a character with no GBK form must become a
// question mark.
class GbkTest : public QObject {
    Q_OBJECT
private slots:
    void programTextsRoundTrip_data();
    void programTextsRoundTrip();
    void malformedBytesKeepTheRest_data();
    void malformedBytesKeepTheRest();
    void unencodableCharacterBecomesQuestionMark();
};

void GbkTest::programTextsRoundTrip_data() {
    QTest::addColumn<QString>("text");
    // The texts mix Chinese with digits, ASCII punctuation, accelerator ampersands, full-width
    // signs and the empty string, so the round trip covers the single-byte range as well as pairs.
    const char16_t* const texts[] = {u"桌边算盘",
                                     u"四人玩",
                                     u"两人玩",
                                     u"三人玩",
                                     u"重新计数",
                                     u"起胡数",
                                     u"胡,多",
                                     u"胡单价",
                                     u"基本信息设置",
                                     u"丁方胡牌",
                                     u"丙方胡牌",
                                     u"乙方胡牌",
                                     u"甲方胡牌",
                                     u"序号",
                                     u"甲方",
                                     u"乙方",
                                     u"丙方",
                                     u"丁方",
                                     u"备注",
                                     u" 总数",
                                     u"手 甲方胡",
                                     u"手 乙方胡",
                                     u"手 丙方胡",
                                     u"手 丁方胡",
                                     u"手",
                                     u"功能",
                                     u"删除当前",
                                     u"删除全部",
                                     u"退出",
                                     u"错误",
                                     u"运行时出错!",
                                     u"错误信息：",
                                     u"载入启动窗口失败",
                                     u"2011年2月13日10时21分50秒",
                                     u"甲方胡06胡,每人出:0.5元,共收:1.5元",
                                     u"重新计数！",
                                     u"老大好像你的胡数不够，不能胡牌！",
                                     u"您确定要重新记数吗！",
                                     u"温馨提示",
                                     u"请输入[甲方]总胡数...",
                                     u"请输入总胡数",
                                     u"确认输入(&O)",
                                     u"取消(&C)",
                                     u"请输入：",
                                     u"信息：",
                                     u"-1.#INF",
                                     u""};
    for (const char16_t* t : texts) {
        const QString text = QString::fromUtf16(t);
        // Each row is named by its own text in UTF-8, so a failure shows which text broke; the
        // empty text gives a row with an empty name.
        QTest::newRow(text.toUtf8().constData()) << text;
    }
}

void GbkTest::programTextsRoundTrip() {
    QFETCH(QString, text);
    // Both directions are held to the same reference bytes: toGbk must produce them exactly and
    // fromGbk must read them back to the very text, so two lossy conversions cannot pass by
    // cancelling each other out.
    const std::string bytes = referenceGbk(text);
    QCOMPARE(toGbk(text), bytes);
    QCOMPARE(fromGbk(bytes), text);
}

void GbkTest::malformedBytesKeepTheRest_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Each malformed stretch in the rows below must yield exactly one replacement character, with
    // the valid bytes around it decoded as usual.
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("lone lead byte at the end")
        << QByteArray("\xBC\xD7\xBC") << QString::fromUtf16(u"甲") + bad;
    QTest::newRow("only a lead byte") << QByteArray("\xD2") << bad;
    // The byte after the lone lead byte comes out as itself, followed by the rest, instead of
    // being consumed along with the lead byte.
    QTest::newRow("lead byte before a control character") << QByteArray(
                                                                 "\xBC\x7F"
                                                                 "cd")
                                                          << bad + QStringLiteral(
                                                                       "\x7F"
                                                                       "cd");
    QTest::newRow("lead byte before a blank")
        << QByteArray("1\x81 2\xB7\xBD") << QStringLiteral("1") + bad + QString::fromUtf16(u" 2方");
    QTest::newRow("lead byte before a lead byte's pair")
        << QByteArray("\xBC\x0A\xD2\xD2") << bad + QString::fromUtf16(u"\n乙");
    // The length is given explicitly so the zero byte is part of the data; fromGbk must carry it
    // through as a zero character and go on to the b.
    QTest::newRow("embedded zero") << QByteArray("a\0b", 3) << QStringLiteral("a") + QChar(0) + "b";
    // Code page 936's own answers for bytes outside the common characters,
    // which must be the same whichever converter the platform has.
    QTest::newRow("0x80, the euro sign") << QByteArray("1\x80") << QString::fromUtf16(u"1€");
    QTest::newRow("0xFF") << QByteArray("\xFF") << QString(QChar(0xF8F5));
    QTest::newRow("user-defined pair") << QByteArray("\xAA\xA1") << QString(QChar(0xE000));
    QTest::newRow("unassigned pair amid text")
        << QByteArray("a\xA2\xA0z") << QStringLiteral("a") + QChar(0xE585) + "z";
}

void GbkTest::malformedBytesKeepTheRest() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // The view is built from the array's pointer and size rather than as a C string, so embedded
    // zero bytes reach fromGbk.
    QCOMPARE(fromGbk(std::string_view(bytes.constData(), std::size_t(bytes.size()))), expected);
}

void GbkTest::unencodableCharacterBecomesQuestionMark() {
    // The emoji is one code point outside the Basic Multilingual Plane, two UTF-16 units, yet only
    // a single question mark is expected between the GBK bytes of the two characters around it.
    QCOMPARE(toGbk(QString::fromUtf16(u"甲😀乙")), referenceGbk(QString::fromUtf16(u"甲")) + "?" +
                                                      referenceGbk(QString::fromUtf16(u"乙")));
}

QTEST_GUILESS_MAIN(GbkTest)
#include "gbk_test.moc"

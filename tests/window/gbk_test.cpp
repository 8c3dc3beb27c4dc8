// The GBK converter against glibc's iconv on every text the window shows,
// and on malformed bytes.
#include <QTest>
#include <iconv.h>

#include <string>

#include "gbk.hpp"

using suanpan::fromGbk;
using suanpan::toGbk;

namespace {

// GBK bytes of a UTF-8 text, by a converter independent of Qt's.
std::string iconvGbk(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == iconv_t(-1)) return {};
    std::string out(std::size_t(utf8.size()) * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.constData());
    std::size_t inLeft = std::size_t(utf8.size());
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == std::size_t(-1)) return {};
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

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
    const char16_t* const texts[] = {
        u"桌边算盘", u"四人玩", u"两人玩", u"三人玩", u"重新计数", u"起胡数", u"胡,多", u"胡单价",
        u"基本信息设置", u"丁方胡牌", u"丙方胡牌", u"乙方胡牌", u"甲方胡牌", u"序号", u"甲方",
        u"乙方", u"丙方", u"丁方", u"备注", u" 总数", u"手 甲方胡", u"手 乙方胡", u"手 丙方胡",
        u"手 丁方胡", u"手", u"功能", u"删除当前", u"删除全部", u"退出", u"错误", u"运行时出错!",
        u"错误信息：", u"载入启动窗口失败", u"2011年2月13日10时21分50秒",
        u"甲方胡06胡,每人出:0.5元,共收:1.5元", u"重新计数！", u"老大好像你的胡数不够，不能胡牌！",
        u"您确定要重新记数吗！", u"温馨提示", u"请输入[甲方]总胡数...", u"请输入总胡数",
        u"确认输入(&O)", u"取消(&C)", u"请输入：", u"信息：", u"-1.#INF", u""};
    for (const char16_t* t : texts) {
        const QString text = QString::fromUtf16(t);
        QTest::newRow(text.toUtf8().constData()) << text;
    }
}

void GbkTest::programTextsRoundTrip() {
    QFETCH(QString, text);
    const std::string bytes = iconvGbk(text);
    QVERIFY(text.isEmpty() || !bytes.empty());
    QCOMPARE(toGbk(text), bytes);
    QCOMPARE(fromGbk(bytes), text);
}

void GbkTest::malformedBytesKeepTheRest_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("lone lead byte at the end")
        << QByteArray("\xBC\xD7\xBC") << QString::fromUtf16(u"甲") + bad;
    QTest::newRow("only a lead byte") << QByteArray("\xD2") << bad;
    QTest::newRow("lead byte before a control character")
        << QByteArray("\xBC\x7F" "cd") << bad + QStringLiteral("\x7F" "cd");
    QTest::newRow("lead byte before a blank")
        << QByteArray("1\x81 2\xB7\xBD") << QStringLiteral("1") + bad + QString::fromUtf16(u" 2方");
    QTest::newRow("lead byte before a lead byte's pair")
        << QByteArray("\xBC\x0A\xD2\xD2") << bad + QString::fromUtf16(u"\n乙");
    QTest::newRow("embedded zero") << QByteArray("a\0b", 3) << QStringLiteral("a") + QChar(0) + "b";
}

void GbkTest::malformedBytesKeepTheRest() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(fromGbk(std::string_view(bytes.constData(), std::size_t(bytes.size()))), expected);
}

void GbkTest::unencodableCharacterBecomesQuestionMark() {
    QCOMPARE(toGbk(QString::fromUtf16(u"甲😀乙")), iconvGbk(QString::fromUtf16(u"甲")) + "?" +
                                                       iconvGbk(QString::fromUtf16(u"乙")));
}

QTEST_GUILESS_MAIN(GbkTest)
#include "gbk_test.moc"

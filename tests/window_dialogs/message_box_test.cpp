/*
 * Checks the program's message box, as reached through showMessage, by driving the real modal box
 * while it is open. Each test arms a ModalAnswer callback before calling showMessage, because
 * showMessage only returns once the box has been answered. The callback reads the box's buttons,
 * icon, caption, focus and modality, then closes it the way a user would. After the call, the test
 * checks the returned MessageResult and dialogLeftOpen(). The style numbers combine a button set,
 * an icon and a default button, and the data tables here spell out what each combination should
 * show.
 */
#include "message_box.hpp"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <functional>

#include "modal_driver.hpp"

using suanpan::MessageResult;
using suanpan::showMessage;
using suanpan::testing::dialogLeftOpen;
using suanpan::testing::ModalAnswer;
namespace ms = suanpan::message_style;

namespace {

// Marks an absent expectation: no result because the box cannot be escaped, or no icon. It is
// negative, so it can never collide with a real pixmap or result value.
constexpr int kNone = -1;

// The box's buttons from left to right, as the user sees them.
QList<QPushButton*> buttonsOf(QWidget* box) {
    // findChildren returns buttons in object order, which need not match their order on screen, so
    // they are sorted below.
    QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [box](QPushButton* a, QPushButton* b) {
        // Mapping each button's origin into the box's coordinates lets buttons inside nested
        // layouts be compared in one frame.
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    return buttons;
}

// Button captions in visual order, so a comparison also checks where each button sits.
QStringList captionsOf(QWidget* box) {
    QStringList captions;
    for (QPushButton* b : buttonsOf(box)) captions << b->text();
    return captions;
}

// The results are stored as ints so that they fit the QList<int> and int data columns.
int asInt(MessageResult r) { return static_cast<int>(r); }

}  // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void buttonSets_data();
    void buttonSets();
    void escapeAndCloseBox_data();
    void escapeAndCloseBox();
    void icons_data();
    void icons();
    // The hicolor variant reuses the icon rows, so both theme setups are checked against the same
    // expectations.
    void iconsUnderHicolor_data() { icons_data(); }
    void iconsUnderHicolor();
    void defaultButton_data();
    void defaultButton();
    void caption_data();
    void caption();
    void textAndModality();
    void timersTickWhileOpen();
    void keyboardStaysWithTheBox();
};

void MessageBoxTest::buttonSets_data() {
    // Each row gives a style, the captions from left to right, and the result that clicking each
    // button returns, index for index.
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("results");
    using R = MessageResult;
    QTest::newRow("0 OK") << 0u << QStringList{u"确定"_qs} << QList<int>{asInt(R::OK)};
    QTest::newRow("1 OK/Cancel") << 1u << QStringList{u"确定"_qs, u"取消"_qs}
                                 << QList<int>{asInt(R::OK), asInt(R::Cancel)};
    QTest::newRow("2 Abort/Retry/Ignore")
        << 2u << QStringList{u"中止"_qs, u"重试"_qs, u"忽略"_qs}
        << QList<int>{asInt(R::Abort), asInt(R::Retry), asInt(R::Ignore)};
    QTest::newRow("3 Yes/No/Cancel") << 3u << QStringList{u"是"_qs, u"否"_qs, u"取消"_qs}
                                     << QList<int>{asInt(R::Yes), asInt(R::No), asInt(R::Cancel)};
    QTest::newRow("4 Yes/No") << 4u << QStringList{u"是"_qs, u"否"_qs}
                              << QList<int>{asInt(R::Yes), asInt(R::No)};
    QTest::newRow("5 Retry/Cancel") << 5u << QStringList{u"重试"_qs, u"取消"_qs}
                                    << QList<int>{asInt(R::Retry), asInt(R::Cancel)};
    // In this set, both the second and the third button are expected to return OK.
    QTest::newRow("6 Cancel/Try Again/Continue")
        << 6u << QStringList{u"取消"_qs, u"重试"_qs, u"继续"_qs}
        << QList<int>{asInt(R::Cancel), asInt(R::OK), asInt(R::OK)};
    // Style 33 shows the same two buttons as style 1.
    QTest::newRow("recount question 33")
        << 33u << QStringList{u"确定"_qs, u"取消"_qs} << QList<int>{asInt(R::OK), asInt(R::Cancel)};
    // An unrecognised button set falls back to a single button returning OK.
    QTest::newRow("unknown set 7 shows OK")
        << 7u << QStringList{u"确定"_qs} << QList<int>{asInt(R::OK)};
}

void MessageBoxTest::buttonSets() {
    QFETCH(unsigned, style);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, results);
    // Guards the table itself, so that results[i] below always has a matching caption.
    QCOMPARE(captions.size(), results.size());
    // The box is opened afresh for each button index, and the click is on button i, so every
    // button's result is checked once.
    for (qsizetype i = 0; i < results.size(); ++i) {
        QStringList seen;
        // The callback is armed before showMessage, because showMessage blocks in the box's event
        // loop until it is answered.
        const ModalAnswer reply([&](QWidget* box) {
            seen = captionsOf(box);
            // If the box has fewer buttons than expected, nothing is clicked. The box is then shut
            // by the driver and caught by the dialogLeftOpen check, rather than indexing past the
            // list.
            if (i < seen.size()) QTest::mouseClick(buttonsOf(box)[i], Qt::LeftButton);
        });
        const MessageResult result = showMessage("?", style);
        QVERIFY(!dialogLeftOpen());
        QCOMPARE(seen, captions);
        QCOMPARE(asInt(result), results[i]);
    }
}

// Each style gets two rows, one dismissed with Escape and one with the window's close box. Both
// must end the same way.
void MessageBoxTest::escapeAndCloseBox_data() {
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<bool>("byCloseBox");
    QTest::addColumn<int>("result");  // kNone: the box stays open
    using R = MessageResult;
    // A kNone result marks the sets with no cancel-like button, here Abort/Retry/Ignore and
    // Yes/No. The expectation is that Escape and close leave those boxes open.
    const struct {
        const char* name;
        unsigned style;
        int result;
    } sets[] = {{"OK", 0, asInt(R::OK)},
                {"OK/Cancel", 1, asInt(R::Cancel)},
                {"Abort/Retry/Ignore", 2, kNone},
                {"Yes/No/Cancel", 3, asInt(R::Cancel)},
                {"Yes/No", 4, kNone},
                {"Retry/Cancel", 5, asInt(R::Cancel)},
                {"Cancel/Try Again/Continue", 6, asInt(R::Cancel)},
                {"recount question", 33, asInt(R::Cancel)}};
    for (const auto& set : sets) {
        QTest::addRow("%s, Escape", set.name) << set.style << false << set.result;
        QTest::addRow("%s, close box", set.name) << set.style << true << set.result;
    }
}

void MessageBoxTest::escapeAndCloseBox() {
    QFETCH(unsigned, style);
    QFETCH(bool, byCloseBox);
    QFETCH(int, result);
    bool stayedOpen = false, hasCloseBox = false;
    const ModalAnswer reply([&](QWidget* box) {
        // The close-box hint is read before the box is dismissed. The box's window flags are
        // checked while it is still shown.
        hasCloseBox = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        if (byCloseBox)
            box->close();
        else
            QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
        // Visibility right after the gesture tells whether Escape or close was refused.
        stayedOpen = box->isVisible();
        // A box that cannot be escaped is answered with its last button.
        if (stayedOpen) QTest::mouseClick(buttonsOf(box).last(), Qt::LeftButton);
    });
    const MessageResult answer = showMessage("?", style, u"温馨提示"_qs);
    QVERIFY(!dialogLeftOpen());
    // Only the kNone sets may refuse to close, and only they may lack a close box. Every other set
    // must have one and honour it.
    QCOMPARE(stayedOpen, result == kNone);
    QCOMPARE(hasCloseBox, result != kNone);
    if (result == kNone) {
        // The fallback click hits the last button, which is Ignore for style 2 and No for style 4.
        const MessageResult lastButton = style == 2 ? MessageResult::Ignore : MessageResult::No;
        QCOMPARE(answer, lastButton);
    } else {
        QCOMPARE(asInt(answer), result);
    }
}

void MessageBoxTest::icons_data() {
    // The expected icon is given as a QStyle::StandardPixmap cast to int, so it can be compared
    // with the label's image rendered by the same style.
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<int>("pixmap");  // a QStyle::StandardPixmap, or kNone
    QTest::newRow("none") << 0u << kNone;
    QTest::newRow("16 stop") << (ms::kOk | ms::kIconStop) << int(QStyle::SP_MessageBoxCritical);
    QTest::newRow("32 question") << (ms::kOk | ms::kIconQuestion)
                                 << int(QStyle::SP_MessageBoxQuestion);
    QTest::newRow("48 exclamation")
        << (ms::kOk | ms::kIconExclamation) << int(QStyle::SP_MessageBoxWarning);
    QTest::newRow("64 information")
        << (ms::kOk | ms::kIconInformation) << int(QStyle::SP_MessageBoxInformation);
    // Style 33 carries the question icon as well as its OK/Cancel buttons.
    QTest::newRow("recount question 33") << 33u << int(QStyle::SP_MessageBoxQuestion);
    // An icon value outside the known ones shows no icon at all.
    QTest::newRow("unknown icon 0x50") << 0x50u << kNone;
}

void MessageBoxTest::icons() {
    QFETCH(unsigned, style);
    QFETCH(int, pixmap);
    QImage shown, expected;
    bool hasIcon = false;
    const ModalAnswer reply([&](QWidget* box) {
        // The icon label is found by its object name. A missing or hidden label both count as no
        // icon.
        auto* icon = box->findChild<QLabel*>("messageIcon");
        hasIcon = icon != nullptr && icon->isVisible();
        if (hasIcon) {
            shown = icon->pixmap().toImage();
            // The expected image is rendered at the style's message-box icon size, so the two
            // images can be compared pixel for pixel.
            const int side = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
            if (pixmap != kNone) {
                expected = box->style()
                               ->standardIcon(QStyle::StandardPixmap(pixmap))
                               .pixmap(side, side)
                               .toImage();
            }
        }
        // Closing without a button is enough here, because only the icon is being checked.
        box->close();
    });
    showMessage("?", style);
    // The row passes only if the box shows an icon exactly when the row expects one.
    QCOMPARE(hasIcon, pixmap != kNone);
    if (pixmap != kNone) {
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, expected);
    }
}

// As a desktop with no icon theme of its own leaves Qt: looking in hicolor,
// the theme every theme falls back to. The box shows what the style's
// standard icon is there.
void MessageBoxTest::iconsUnderHicolor() {
    // The current theme, fallback theme and search paths are saved, so that later tests run with
    // the setup they started with.
    const QString theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
    const QStringList paths = QIcon::themeSearchPaths();
    // Only the icons directories under the generic data locations are searched, which leaves just
    // the system-installed themes.
    QIcon::setThemeSearchPaths(QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                         QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory));
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    // The scope guard restores the saved settings even when a failing QCOMPARE inside icons()
    // returns early.
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeName(theme);
        QIcon::setFallbackThemeName(fallback);
        QIcon::setThemeSearchPaths(paths);
    });
    // icons() fetches the current row, which comes from icons_data through iconsUnderHicolor_data.
    icons();
}

void MessageBoxTest::defaultButton_data() {
    QTest::addColumn<unsigned>("style");
    // index is the position, from the left, of the single button expected to be both default and
    // focused.
    QTest::addColumn<int>("index");  // of the default button, from the left
    QTest::addColumn<int>("result");
    using R = MessageResult;
    QTest::newRow("Yes/No/Cancel, first")
        << (ms::kYesNoCancel | ms::kDefaultButton1) << 0 << asInt(R::Yes);
    QTest::newRow("Yes/No/Cancel, second")
        << (ms::kYesNoCancel | ms::kDefaultButton2) << 1 << asInt(R::No);
    QTest::newRow("Yes/No/Cancel, third")
        << (ms::kYesNoCancel | ms::kDefaultButton3) << 2 << asInt(R::Cancel);
    // A default index past the last button falls back to the first one, so Return answers Yes.
    QTest::newRow("Yes/No/Cancel, fourth: none, so first")
        << (ms::kYesNoCancel | ms::kDefaultButton4) << 0 << asInt(R::Yes);
    QTest::newRow("OK/Cancel, second")
        << (ms::kOkCancel | ms::kDefaultButton2) << 1 << asInt(R::Cancel);
    QTest::newRow("OK/Cancel, third: none, so first")
        << (ms::kOkCancel | ms::kDefaultButton3) << 0 << asInt(R::OK);
    QTest::newRow("Abort/Retry/Ignore with icon, third")
        << (ms::kAbortRetryIgnore | ms::kIconStop | ms::kDefaultButton3) << 2 << asInt(R::Ignore);
    // Style 33 makes its first button, OK, the default.
    QTest::newRow("recount question 33") << 33u << 0 << asInt(R::OK);
}

void MessageBoxTest::defaultButton() {
    QFETCH(unsigned, style);
    QFETCH(int, index);
    QFETCH(int, result);
    QList<bool> defaults, focused;
    const ModalAnswer reply([&](QWidget* box) {
        for (QPushButton* b : buttonsOf(box)) {
            defaults << b->isDefault();
            // Focus is recorded alongside the default flag, because Return goes to the focused
            // widget.
            focused << (QApplication::focusWidget() == b);
        }
        // Return on the focused button must give that button's result, so the test checks the
        // default and the focus agree.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    const MessageResult answer = showMessage("?", style);
    QVERIFY(!dialogLeftOpen());
    // Exactly one true entry is expected. For example, index 1 with three buttons expects {false,
    // true, false} for both lists.
    QList<bool> expected(defaults.size(), false);
    // Stops the test before expected[index] would write past the end when the box has too few
    // buttons.
    QVERIFY(index < expected.size());
    expected[index] = true;
    QCOMPARE(defaults, expected);
    QCOMPARE(focused, expected);
    QCOMPARE(asInt(answer), result);
}

void MessageBoxTest::caption_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    // With no title given, the box uses its own default caption.
    QTest::newRow("none") << QString() << u"信息："_qs;
    QTest::newRow("given") << u"温馨提示"_qs << u"温馨提示"_qs;
}

void MessageBoxTest::caption() {
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QString seen;
    const ModalAnswer reply([&](QWidget* box) {
        seen = box->windowTitle();
        box->close();
    });
    showMessage("?", 0, title);
    QCOMPARE(seen, caption);
}

void MessageBoxTest::textAndModality() {
    // A one-line message long enough to show wrapping.
    const QString refusal = u"老大好像你的胡数不够，不能胡牌！"_qs;
    QString shown;
    bool fits = false, ownerless = false, programModal = false;
    const ModalAnswer reply([&](QWidget* box) {
        auto* text = box->findChild<QLabel*>("messageText");
        shown = text->text();
        // The label must be at least as wide as the text's full advance. Otherwise the text must
        // have been broken over more lines.
        fits = text->width() >= text->fontMetrics().horizontalAdvance(refusal);
        // The box has no parent widget, and it blocks the whole application.
        ownerless = box->parentWidget() == nullptr;
        programModal = box->windowModality() == Qt::ApplicationModal;
        box->close();
    });
    showMessage(refusal, 0);
    QCOMPARE(shown, refusal);
    QVERIFY2(fits, "a one-line message is wrapped");
    QVERIFY(ownerless);
    QVERIFY(programModal);
}

void MessageBoxTest::timersTickWhileOpen() {
    int ticksWhileOpen = 0;
    QTimer clock;
    // A 1 ms interval lets the timer fire many times in a short span, so it shows whether timer
    // events are delivered while the box's loop runs.
    clock.setInterval(1);
    QObject::connect(&clock, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks before the box appears or after it closes are not counted, so exactly three
        // counted ticks prove delivery during the loop.
        if (modal == nullptr || !modal->isVisible()) return;
        // The third tick answers with Escape. For style 33 that returns Cancel, so a hang here
        // would mean timers were starved.
        if (++ticksWhileOpen == 3) QTest::keyClick(modal->focusWidget(), Qt::Key_Escape);
    });
    clock.start();
    const MessageResult answer = showMessage(u"您确定要重新记数吗！"_qs, 33, u"温馨提示"_qs);
    // The timer is stopped before the checks, so no stray tick runs against a later dialog.
    clock.stop();
    QCOMPARE(ticksWhileOpen, 3);
    QCOMPARE(answer, MessageResult::Cancel);
}

// Another window of the program made the active one while the box is open
// (a click on it does that without a window manager) does not keep the
// keyboard: the box is active again and Escape answers it.
void MessageBoxTest::keyboardStaysWithTheBox() {
    // A second top-level window of the program, made active before the box opens.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    bool backToBox = false;
    const ModalAnswer reply([&](QWidget* box) {
        // Activating the other window stands in for a user clicking on it.
        other.windowHandle()->requestActivate();
        QCoreApplication::processEvents();
        // qWaitFor polls until the box's window is the focus window again, or gives up and returns
        // false.
        backToBox = QTest::qWaitFor(
            [box] { return QGuiApplication::focusWindow() == box->windowHandle(); });
        // Escape is sent to whichever window now has focus, so it only answers the box if the box
        // has regained focus.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    });
    const MessageResult result = showMessage(QStringLiteral(u"您确定要重新记数吗！"), 33);
    QVERIFY(backToBox);
    QVERIFY(!dialogLeftOpen());
    QCOMPARE(result, MessageResult::Cancel);
}

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"

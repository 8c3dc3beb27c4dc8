/*
 * Tests promptInteger, the modal integer prompt, along with its helpers parsePromptInteger,
 * averageLetterWidth and toPixels. runPrompt arms a gesture through ModalAnswer and then blocks in
 * promptInteger until the gesture answers, returning a PromptResult with confirmed and value. The
 * tests cover several areas: number conversion, filtering of typed and input-method text,
 * unfiltered pasting, each way to confirm or cancel, captions and initial selection, layout in
 * dialog units, centring, and keeping focus and timers alive while the prompt is open. The
 * activation tests skip on Windows' offscreen platform.
 */
#include "prompt_dialog.hpp"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <vector>

#include "dialog_units.hpp"
#include "fonts.hpp"
#include "modal_driver.hpp"

using suanpan::testing::clickButton;
using suanpan::testing::dialogLeftOpen;
using suanpan::testing::ModalAnswer;
using suanpan::testing::promptEdit;

namespace {

using Gesture = std::function<void(QWidget*)>;

// Alt plus a button's underlined letter; the button shows itself pressed for
// a moment before it acts, so this returns once the dialog has closed.
void pressMnemonic(QWidget* dialog, Qt::Key letter) {
    // The key goes to the line edit, which has focus. The Alt modifier lets the window's mnemonic
    // shortcut pick up the letter.
    QTest::keyClick(promptEdit(dialog), letter, Qt::AltModifier);
    // A dialog still open afterwards is reported by the driver.
    (void)QTest::qWaitFor([dialog] { return !dialog->isVisible(); });
}

// Shows the prompt with the given initial text, runs `gesture` on it while
// it is open and returns what the prompt returned.
suanpan::PromptResult runPrompt(const QString& initialText, Gesture gesture,
                                QWidget* owner = nullptr) {
    // The gesture is armed before the blocking promptInteger call. The same prompt text and
    // caption are used for every test that goes through runPrompt.
    const ModalAnswer answer(std::move(gesture));
    return suanpan::promptInteger(owner, QStringLiteral(u"请输入[甲方]总胡数..."),
                                  QStringLiteral(u"请输入总胡数"), initialText);
}

}  // namespace

// Registering the std::function type lets a Gesture be a QTest data column in confirm_data and
// cancel_data.
Q_DECLARE_METATYPE(Gesture)

// Windows' event dispatcher under Qt's offscreen platform (the Windows
// build's tests run that way under Wine) never gives a prompt that an owner
// blocks the activation back, nor restores a minimised one: the test would
// wait for ever. The Linux runs, offscreen and on a real X server under
// openbox, check it.
static bool activationUntestable() {
    // The activation tests are skipped only when both the Windows kernel and the offscreen
    // platform are in use.
    return QSysInfo::kernelType() == QLatin1String("winnt") &&
           QGuiApplication::platformName() == QLatin1String("offscreen");
}

class PromptDialogTest : public QObject {
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void typing_data();
    void typing();
    void inputMethodCommitIsFiltered();
    void pasteIsNotFiltered_data();
    void pasteIsNotFiltered();
    void confirm_data();
    void confirm();
    void cancel_data();
    void cancel();
    void caption_data();
    void caption();
    void opensWithTextSelectedAndFocused();
    void longInitialTextKeptWhole();
    void longPromptWraps();
    void pixelRounding_data();
    void pixelRounding();
    void layoutFollowsDialogUnits();
    void centredOnOwnersWorkArea();
    void keyboardStaysWithThePrompt();
    void minimisedPromptComesBack();
    void timersTickWhileOpen();
};

void PromptDialogTest::conversion_data() {
    // Each row gives a text and the int that parsePromptInteger must return for it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("lone minus") << "-" << 0;
    QTest::newRow("lone plus") << "+" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("negative") << "-12" << -12;
    QTest::newRow("blank, digits, letters") << " 25ab" << 25;
    QTest::newRow("stops at inner minus") << "3-4" << 3;
    QTest::newRow("plus sign") << "+5" << 5;
    // Tab, newline, vertical tab, form feed and carriage return are all skipped before the digits,
    // just like a space.
    QTest::newRow("every blank kind") << "\t\n\v\f\r 9" << 9;
    // At most one sign is accepted, and it must come right before a digit. Otherwise the result is
    // 0.
    QTest::newRow("two signs") << "--5" << 0;
    QTest::newRow("blank after sign") << "- 5" << 0;
    QTest::newRow("letters only") << "abc" << 0;
    // Only ASCII digits count, so full-width digits give 0.
    QTest::newRow("full-width digits") << u"１２"_qs << 0;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
    // Overflow wraps as a signed 32-bit value. 2147483648 is 2^31, which wraps to -2147483648.
    QTest::newRow("one past largest wraps") << "2147483648" << int(-2147483648LL);
    // 4294967297 is 2^32 + 1. Taken modulo 2^32, that leaves 1.
    QTest::newRow("2^32 + 1 wraps to 1") << "4294967297" << 1;
    QTest::newRow("negated wrap") << "-4294967297" << -1;
    // 99999999999999999999 is 10^20 − 1. 10^20 mod 2^32 is 1661992960, so the wrapped result is
    // 1661992959.
    QTest::newRow("many digits") << "99999999999999999999" << int(1661992959);
}

void PromptDialogTest::conversion() {
    QFETCH(QString, text);
    QFETCH(int, value);
    // The conversion is checked without opening a dialog.
    QCOMPARE(suanpan::parsePromptInteger(text), value);
}

void PromptDialogTest::typing_data() {
    // shown is the edit's text after typing, and value is what the prompt returns on Return.
    QTest::addColumn<QString>("initialText");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    QTest::newRow("digits replace the selection") << "6"
                                                  << "12"
                                                  << "12" << 12;
    // A minus sign is accepted at any position while typing. The value still stops at the first
    // inner minus, so 3-4- gives 3.
    QTest::newRow("minus anywhere") << ""
                                    << "3-4-"
                                    << "3-4-" << 3;
    QTest::newRow("leading minus") << ""
                                   << "-45"
                                   << "-45" << -45;
    QTest::newRow("letters dropped") << ""
                                     << "a1b2C"
                                     << "12" << 12;
    QTest::newRow("blank and full stop dropped") << ""
                                                 << "1 .5"
                                                 << "15" << 15;
    QTest::newRow("plus dropped") << ""
                                  << "+7"
                                  << "7" << 7;
    // Because the x is dropped, it does not replace the selected 6.
    QTest::newRow("a dropped letter keeps the selection") << "6"
                                                          << "x"
                                                          << "6" << 6;
    // A \b in typed stands for one Backspace keystroke. So 12, Backspace, 3 leaves 13.
    QTest::newRow("backspace passes") << ""
                                      << "12\b3"
                                      << "13" << 13;
}

void PromptDialogTest::typing() {
    QFETCH(QString, initialText);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, value);
    QString seen;
    const auto result = runPrompt(initialText, [&](QWidget* dialog) {
        QLineEdit* edit = promptEdit(dialog);
        // Each character is sent separately, so the filter sees each keystroke on its own.
        for (QChar c : typed) {
            if (c == u'\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString(c));
        }
        seen = edit->text();
        // Return confirms, which checks that typing leaves the OK action reachable from the edit.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QVERIFY(!dialogLeftOpen());
    QCOMPARE(seen, shown);
    QVERIFY(result.confirmed);
    QCOMPARE(result.value, value);
}

void PromptDialogTest::inputMethodCommitIsFiltered() {
    QString seen;
    runPrompt("", [&](QWidget* dialog) {
        QLineEdit* edit = promptEdit(dialog);
        QInputMethodEvent commit;
        // The committed text mixes a full-width digit, a letter, a minus, a digit, a blank and a
        // digit. Only -34 survives the filter.
        commit.setCommitString(u"２a-3 4"_qs);
        QApplication::sendEvent(edit, &commit);
        seen = edit->text();
        // Escape closes the prompt. Only the filtered text is under test here.
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    QCOMPARE(seen, QStringLiteral("-34"));
}

void PromptDialogTest::pasteIsNotFiltered_data() {
    QTest::addColumn<QString>("clipboard");
    // byContextKeys picks Shift+Insert instead of Ctrl+V.
    QTest::addColumn<bool>("byContextKeys");  // Shift+Insert instead of Ctrl+V
    QTest::addColumn<int>("value");
    QTest::newRow("blank, digits, letters") << " 25ab" << false << 25;
    QTest::newRow("no digits") << "abc" << false << 0;
    // The pasted text is kept as is. Its value is parsed like typed text: the plus is accepted and
    // parsing stops at the full stop, giving 8.
    QTest::newRow("by Shift+Insert") << "+8.5" << true << 8;
}

void PromptDialogTest::pasteIsNotFiltered() {
    QFETCH(QString, clipboard);
    QFETCH(bool, byContextKeys);
    QFETCH(int, value);
    // The clipboard is filled before the prompt opens, so the paste inside the gesture finds it
    // ready.
    QGuiApplication::clipboard()->setText(clipboard);
    QString seen;
    // The initial 6 opens selected, so pasting replaces it and the edit then holds exactly the
    // clipboard text.
    const auto result = runPrompt("6", [&](QWidget* dialog) {
        QLineEdit* edit = promptEdit(dialog);
        if (byContextKeys)
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        else
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        seen = edit->text();
        clickButton(dialog, "okButton");
    });
    QCOMPARE(seen, clipboard);
    QVERIFY(result.confirmed);
    QCOMPARE(result.value, value);
}

void PromptDialogTest::confirm_data() {
    QTest::addColumn<QString>("initialText");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("value");
    // Each gesture is a different way to confirm. All of them must return confirmed with the
    // text's parsed value.
    const Gesture button = [](QWidget* d) { clickButton(d, "okButton"); };
    const Gesture enter = [](QWidget* d) { QTest::keyClick(promptEdit(d), Qt::Key_Return); };
    const Gesture keypadEnter = [](QWidget* d) {
        QTest::keyClick(promptEdit(d), Qt::Key_Enter, Qt::KeypadModifier);
    };
    const Gesture altO = [](QWidget* d) { pressMnemonic(d, Qt::Key_O); };
    QTest::newRow("button") << "6" << button << 6;
    QTest::newRow("Enter") << "-12" << enter << -12;
    QTest::newRow("keypad Enter") << "007" << keypadEnter << 7;
    // The Alt+O row also checks wrapping through the dialog: 4294967297 gives 1.
    QTest::newRow("Alt+O") << "4294967297" << altO << 1;
    QTest::newRow("empty box") << "" << button << 0;
    QTest::newRow("lone minus") << "-" << enter << 0;
}

void PromptDialogTest::confirm() {
    QFETCH(QString, initialText);
    QFETCH(Gesture, gesture);
    QFETCH(int, value);
    const auto result = runPrompt(initialText, gesture);
    QVERIFY(!dialogLeftOpen());
    QVERIFY(result.confirmed);
    QCOMPARE(result.value, value);
}

void PromptDialogTest::cancel_data() {
    QTest::addColumn<Gesture>("gesture");
    // Each gesture is a different way to cancel.
    QTest::newRow("button") << Gesture([](QWidget* d) { clickButton(d, "cancelButton"); });
    QTest::newRow("Escape") << Gesture(
        [](QWidget* d) { QTest::keyClick(promptEdit(d), Qt::Key_Escape); });
    QTest::newRow("Alt+C") << Gesture([](QWidget* d) { pressMnemonic(d, Qt::Key_C); });
    QTest::newRow("close box") << Gesture([](QWidget* d) { d->close(); });
    // Return on a focused Cancel button cancels, rather than triggering the default OK button.
    QTest::newRow("Enter on the focused Cancel button") << Gesture([](QWidget* d) {
        auto* cancel = d->findChild<QPushButton*>("cancelButton");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
    });
}

void PromptDialogTest::cancel() {
    QFETCH(Gesture, gesture);
    // A cancelled prompt returns 0 even though its text reads 25.
    const auto result = runPrompt("25", gesture);
    QVERIFY(!dialogLeftOpen());
    QVERIFY(!result.confirmed);
    QCOMPARE(result.value, 0);
}

void PromptDialogTest::caption_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    // An empty title gives the prompt's own default caption.
    QTest::newRow("empty") << "" << u"请输入："_qs;
    QTest::newRow("given") << u"请输入总胡数"_qs << u"请输入总胡数"_qs;
}

void PromptDialogTest::caption() {
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QString seen;
    const ModalAnswer answer([&](QWidget* d) {
        seen = d->windowTitle();
        d->close();
    });
    suanpan::promptInteger(nullptr, "?", title, "");
    QCOMPARE(seen, caption);
}

void PromptDialogTest::opensWithTextSelectedAndFocused() {
    QWidget owner;
    owner.show();
    QString selected, prompt;
    bool focused = false, cursorAtEnd = false, ownedAndModal = false;
    runPrompt(
        u"12345"_qs,
        [&](QWidget* d) {
            QLineEdit* edit = promptEdit(d);
            selected = edit->selectedText();
            focused = QApplication::focusWidget() == edit;
            // The cursor must sit after the last character as well as the text being selected.
            // Otherwise typing would replace the selection at the wrong place.
            cursorAtEnd = edit->cursorPosition() == edit->text().size();
            prompt = d->findChild<QLabel*>("promptText")->text();
            // When an owner is given, it becomes the prompt's parent, and the prompt is modal.
            ownedAndModal = d->parentWidget() == &owner && d->isModal();
            d->close();
        },
        &owner);
    QCOMPARE(selected, u"12345"_qs);
    QVERIFY(focused);
    QVERIFY(cursorAtEnd);
    QCOMPARE(prompt, u"请输入[甲方]总胡数..."_qs);
    QVERIFY(ownedAndModal);
}

void PromptDialogTest::longInitialTextKeptWhole() {
    // 40,000 blanks and then 25 reads as 25 only when nothing is cut off.
    const QString initial = QString(40000, u' ') + QStringLiteral("25");
    QString seen;
    const auto result = runPrompt(initial, [&](QWidget* dialog) {
        seen = promptEdit(dialog)->text();
        clickButton(dialog, "okButton");
    });
    // Comparing sizes catches any cut in the 40,002 characters. That keeps a failure's output
    // short.
    QCOMPARE(seen.size(), initial.size());
    QVERIFY(result.confirmed);
    QCOMPARE(result.value, 25);
}

void PromptDialogTest::longPromptWraps() {
    // Eight copies of the caption text give a prompt longer than the label's width.
    const QString longPrompt = (u"请输入总胡数"_qs).repeated(8);
    int labelHeight = 0, neededHeight = 0, lineHeight = 0;
    const ModalAnswer answer([&](QWidget* d) {
        auto* label = d->findChild<QLabel*>("promptText");
        labelHeight = label->height();
        // heightForWidth at the label's actual width gives the height the wrapped text needs.
        neededHeight = label->heightForWidth(label->width());
        lineHeight = QFontMetrics(label->font()).height();
        d->close();
    });
    suanpan::promptInteger(nullptr, longPrompt, "", "");
    QVERIFY2(neededHeight >= 2 * lineHeight, "the prompt text does not wrap");
    // The label itself must be given at least two lines of height, not just be able to wrap.
    QVERIFY(labelHeight >= 2 * lineHeight);  // two lines fit the prompt's place
}

void PromptDialogTest::pixelRounding_data() {
    // letters is the advance of A to Z followed by a to z, which averageLetterWidth turns into the
    // horizontal base unit.
    QTest::addColumn<int>("letters");  // width of the 52 letters
    QTest::addColumn<int>("average");
    QTest::addColumn<int>("vertical");  // font height
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QRect>("pixels");
    // 312 / 26 = 12, (12 + 1) / 2 = 6: every coordinate a multiple of 1.5 px.
    QTest::newRow("6 x 12") << 312 << 6 << 12 << QRect(7, 45, 238, 12) << QRect(11, 68, 357, 18);
    // 337 / 26 = 12 (truncated), so still 6; 338 / 26 = 13 gives 7.
    QTest::newRow("337 truncates")
        << 337 << 6 << 12 << QRect(63, 66, 55, 19) << QRect(95, 99, 83, 29);
    QTest::newRow("7 x 13") << 338 << 7 << 13 << QRect(12, 11, 229, 27) << QRect(21, 18, 401, 44);
    QTest::newRow("8 x 16") << 416 << 8 << 16 << QRect(134, 66, 55, 19) << QRect(268, 132, 110, 38);
}

void PromptDialogTest::pixelRounding() {
    QFETCH(int, letters);
    QFETCH(int, average);
    QFETCH(int, vertical);
    QFETCH(QRect, units);
    QFETCH(QRect, pixels);
    QCOMPARE(suanpan::averageLetterWidth(letters), average);
    // x and width use the horizontal unit over 4, and y and height the vertical unit over 8, each
    // rounded half up. For example, (7 * 6 + 2) / 4 = 11 and (45 * 12 + 4) / 8 = 68.
    QCOMPARE(suanpan::toPixels({average, vertical}, units), pixels);
}

void PromptDialogTest::layoutFollowsDialogUnits() {
    struct Control {
        const char* name;
        QRect units;
    };
    // The expected place of each control, in dialog units, is found by object name.
    const std::vector<Control> controls = {{"promptText", {12, 11, 229, 27}},
                                           {"valueEdit", {7, 45, 238, 12}},
                                           {"okButton", {63, 66, 55, 19}},
                                           {"cancelButton", {134, 66, 55, 19}}};
    QFont font;
    QSize size, minimum, maximum;
    std::vector<QRect> places;
    bool okIsDefault = false;
    const ModalAnswer answer([&](QWidget* d) {
        font = d->font();
        size = d->size();
        minimum = d->minimumSize();
        maximum = d->maximumSize();
        for (const Control& control : controls)
            places.push_back(d->findChild<QWidget*>(control.name)->geometry());
        okIsDefault = d->findChild<QPushButton*>("okButton")->isDefault();
        d->close();
    });
    suanpan::promptInteger(nullptr, "?", "", "");

    // 宋体 (or its stand-in) at 9 points: 12 pixels at 96 dots per inch.
    QCOMPARE(font.family(), suanpan::songFace());
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // The expected font size is derived from the screen's logical DPI rather than assumed. 9
    // points at 96 DPI is 9 * 96 / 72 = 12 pixels.
    QCOMPARE(font.pixelSize(), qRound(9 * dpi / 72));

    // Base units measured afresh from the dialog's own font.
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_qs);
    // With a 6-pixel average, the rounding in the px helper below turns the 252 by 92 dialog into
    // (252 * 6 + 2) / 4 = 378 pixels wide, and with by = 12, (92 * 12 + 4) / 8 = 138 pixels high.
    const int bx = (letters / 26 + 1) / 2;
    const int by = metrics.ascent() + metrics.descent();
    // Adding half the divisor before dividing rounds to the nearest pixel, with halves rounding
    // up.
    const auto px = [](int v, int base, int per) { return (v * base + per / 2) / per; };
    const auto rect = [&](QRect u) {
        return QRect(px(u.x(), bx, 4), px(u.y(), by, 8), px(u.width(), bx, 4),
                     px(u.height(), by, 8));
    };
    QCOMPARE(size, QSize(px(252, bx, 4), px(92, by, 8)));
    // The minimum and maximum both equal the size, so the prompt cannot be resized.
    QCOMPARE(minimum, size);
    QCOMPARE(maximum, size);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // The control's name is given as the failure message, which shows which control is out of
        // place.
        QVERIFY2(places[i] == rect(controls[i].units), controls[i].name);
    }
    QVERIFY(okIsDefault);
}

// The owner, which the prompt blocks, made the active window (as a click on
// it does without a window manager) does not keep the keyboard: the prompt
// is active again and what is typed next goes into it.
void PromptDialogTest::keyboardStaysWithThePrompt() {
    if (activationUntestable()) QSKIP("no activation to test on Windows' offscreen platform");
    QWidget owner;
    owner.show();
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    bool backToPrompt = false;
    const auto result = runPrompt("6", [&](QWidget* d) {
        // Activating the owner, which the prompt blocks, stands in for a user clicking on it.
        owner.windowHandle()->requestActivate();
        QCoreApplication::processEvents();
        backToPrompt =
            QTest::qWaitFor([d] { return QGuiApplication::focusWindow() == d->windowHandle(); });
        // The 7 goes to whichever window has focus. Because 6 opens selected, the 7 replaces it
        // only in the prompt, and the result is 7.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_7);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    });
    QVERIFY(backToPrompt);
    QVERIFY(!dialogLeftOpen());
    QVERIFY(result.confirmed);
    QCOMPARE(result.value, 7);
}

// A window manager that minimises the prompt (openbox offers to, without a
// minimise box) does not leave it minimised: it comes back, active.
void PromptDialogTest::minimisedPromptComesBack() {
    if (activationUntestable()) QSKIP("no activation to test on Windows' offscreen platform");
    bool cameBack = false;
    const auto result = runPrompt("6", [&](QWidget* d) {
        // Minimising through the window handle stands in for a window manager's minimise command.
        d->windowHandle()->setWindowState(Qt::WindowMinimized);
        cameBack = QTest::qWaitFor([d] {
            return !d->isMinimized() && QGuiApplication::focusWindow() == d->windowHandle();
        });
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    });
    QVERIFY(cameBack);
    QVERIFY(!dialogLeftOpen());
    QVERIFY(result.confirmed);
}

void PromptDialogTest::centredOnOwnersWorkArea() {
    QWidget owner;
    // The owner is small and placed near a corner, so centring on the owner would give a different
    // position than centring on the work area.
    owner.setGeometry(10, 10, 200, 100);
    owner.show();
    QRect frame;
    const ModalAnswer answer([&](QWidget* d) {
        frame = d->frameGeometry();
        d->close();
    });
    suanpan::promptInteger(&owner, "?", "", "");
    const QRect work = owner.screen()->availableGeometry();
    QVERIFY(frame.isValid());
    // The frame is centred in the owner's screen's available geometry. For example, with a
    // 1920-wide work area at 0 and a 400-wide frame, the left edge is at 760.
    QCOMPARE(frame.left(), work.left() + (work.width() - frame.width()) / 2);
    QCOMPARE(frame.top(), work.top() + (work.height() - frame.height()) / 2);
}

void PromptDialogTest::timersTickWhileOpen() {
    // A clock-like timer goes on ticking while the prompt waits for the
    // user; the third tick answers the prompt.
    int ticksWhileOpen = 0;
    QTimer clock;
    clock.setInterval(1);
    QObject::connect(&clock, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        // The third tick confirms with Return, so the prompt returns the initial 9 unchanged.
        if (++ticksWhileOpen == 3) QTest::keyClick(promptEdit(modal), Qt::Key_Return);
    });
    clock.start();
    // Called directly with no owner, so the timer's lambda finds the prompt through
    // activeModalWidget.
    const auto result = suanpan::promptInteger(nullptr, "?", "", "9");
    clock.stop();
    QCOMPARE(ticksWhileOpen, 3);
    QVERIFY(result.confirmed);
    QCOMPARE(result.value, 9);
}

QTEST_MAIN(PromptDialogTest)
#include "prompt_dialog_test.moc"

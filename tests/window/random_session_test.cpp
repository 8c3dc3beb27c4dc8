// A long random session: thousands of random user actions through the
// window's real controls, its real prompt and message boxes and its pop-up
// menu, with the table, the counters, the account line, the selection, the
// player mode and the settings boxes checked against a model after every
// action. The arithmetic of a hand is the engine's (tally::settleHand); what
// is checked here is the window's bookkeeping around it.
//
// Each run draws a new start value and prints it. A failing run prints the
// one command that repeats it exactly, of this form:
//
// clang-format off
//   SUANPAN_RANDOM_START=<value> QT_QPA_PLATFORM=offscreen build/release/tests/window/random_session_test
// clang-format on
//
// or, with the environment that ctest gives the test (the sanitizer build's
// leak suppressions among it):
//
//   SUANPAN_RANDOM_START=<value> ctest --test-dir build/sanitize -R random_session
//
// SUANPAN_RANDOM_ACTIONS=<n> changes the number of actions of a run.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "main_window.hpp"
#include "modal_driver.hpp"
#include "started_window.hpp"
#include "table/counter_status_bar.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"
#include "tally/number_parse.hpp"
#include "tally/settlement.hpp"
#include "text/gbk.hpp"
#include "typing.hpp"

using namespace suanpan;
using testing::Asked;
using testing::clickButton;
using testing::clickCaption;
using testing::ModalScript;
using testing::StartedWindow;
using testing::whenPopupOpens;

namespace {

// Actions per run: under 10 s in a release build on one core, and not much
// more under the sanitizers, which slow the program's own code, not Qt's.
constexpr int kDefaultActions = 4000;

constexpr qsizetype kMiB = qsizetype(1) << 20;
// A box holding more than this counts as a huge text for the log and for
// how often such texts stay in a box.
constexpr qsizetype kHuge = 64 * 1024;

const QString kRefusalText = QStringLiteral(u"老大好像你的胡数不够，不能胡牌！");
const QString kRecountQuestion = QStringLiteral(u"您确定要重新记数吗！");
const std::array<QString, 4> kSeatTitles = {QStringLiteral(u"甲方"), QStringLiteral(u"乙方"),
                                            QStringLiteral(u"丙方"), QStringLiteral(u"丁方")};
const std::array<QString, 11> kPartCaptions = {
    QStringLiteral(u" 总数"),     {}, QStringLiteral(u"手 甲方胡"), {},
    QStringLiteral(u"手 乙方胡"), {}, QStringLiteral(u"手 丙方胡"), {},
    QStringLiteral(u"手 丁方胡"), {}, QStringLiteral(u"手")};

// ---------------------------------------------------------------------------
// The rules that the model applies itself, written from the rules of the
// program rather than taken from the window's code.

bool isBlank(char16_t u) { return u == u' ' || (u >= u'\t' && u <= u'\r'); }

// The prompt's reading: blanks, one sign, digits up to the first non-digit,
// 32-bit wrap-around.
std::int32_t promptValue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i].unicode())) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    std::uint32_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        v = v * 10u + std::uint32_t(text[i].unicode() - u'0');
    if (negative) v = 0u - v;
    return std::int32_t(v);
}

// The step box on losing the focus: 64-bit reading with wrap-around, clamped
// to 32 bits, "%d", and "0" as the empty text.
QString normalisedStep(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i].unicode())) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    std::uint64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        v = v * 10u + std::uint64_t(text[i].unicode() - u'0');
    if (negative) v = 0u - v;
    std::int64_t s = std::int64_t(v);
    if (s > INT32_MAX) s = INT32_MAX;
    if (s < INT32_MIN) s = INT32_MIN;
    return s == 0 ? QString() : QString::number(s);
}

// What typing `typed` adds to a box: the prompt takes digits and "-"; the
// settings boxes take digits, "-" and, except the step box, ".". Control
// characters pass the filters but are editing commands, not text: alone,
// without their keys, they add nothing.
QString typedPart(const QString& typed, bool point) {
    QString kept;
    for (QChar c : typed) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'-' || (point && u == u'.')) kept += c;
    }
    return kept;
}

// A short description of a text for the log.
QString shown(const QString& text) {
    if (text.size() <= 40) return u'"' + text + u'"';
    return QStringLiteral("\"%1…\" (%2 characters)").arg(text.left(16)).arg(text.size());
}

// Where two texts part, for a failure message that a 1 MiB text does not drown.
QString difference(const QString& actual, const QString& expected) {
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    return QStringLiteral("%1 characters, expected %2; they part at character %3: %4 against %5")
        .arg(actual.size())
        .arg(expected.size())
        .arg(i)
        .arg(shown(actual.mid(i, 20)), shown(expected.mid(i, 20)));
}

#define COMPARE_TEXT(actual, expected)                                                      \
    do {                                                                                    \
        const QString a_ = (actual), e_ = (expected);                                       \
        if (a_ != e_) QFAIL(qPrintable(QStringLiteral(#actual ": ") + difference(a_, e_))); \
    } while (false)

using testing::typeText;

// ---------------------------------------------------------------------------

class Random {
public:
    explicit Random(std::uint64_t start) : engine_(start) {}
    std::uint64_t next() { return engine_(); }
    // 0 to n - 1.
    int below(int n) { return n <= 1 ? 0 : int(next() % std::uint64_t(n)); }
    bool chance(int inN) { return below(inN) == 0; }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& from) {
        return from[std::size_t(below(int(N)))];
    }

private:
    std::mt19937_64 engine_;
};

// Counts the step box's losses of the focus that are not to a pop-up: each
// one normalises the box's text.
class FocusWatch : public QObject {
public:
    int losses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            ++losses;
        return false;
    }
};

// A row as the model keeps it: shared between the states that undo and
// redo go back and forth between, which copy the list of rows, not the rows.
using Row = std::shared_ptr<const tally::TallyRow>;

// What the window should show.
struct Model {
    std::vector<Row> rows;  // GBK cells
    int selected = -1;
    tally::PlayerMode mode = tally::PlayerMode::FourPlayers;
    std::string hands = "0";
    std::array<std::string, 4> wins = {"0", "0", "0", "0"};
    QString summary;
    QString threshold = QStringLiteral("6");
    QString step = QStringLiteral("3");
    QString price = QStringLiteral("0.5");

    // The counters at "0" and the account line empty, as 删除全部 leaves them.
    void resetCounters() {
        const std::string zero(1, '0');
        hands = zero;
        wins.fill(zero);
        summary.clear();
    }
};

// What a ledger command changes, and what undo and redo put back: all but
// the settings and the mode.
struct Ledger {
    std::vector<Row> rows;
    int selected = -1;
    std::string hands;
    std::array<std::string, 4> wins;
    QString summary;
};

Ledger ledgerOf(const Model& m) { return {m.rows, m.selected, m.hands, m.wins, m.summary}; }

void putBack(Model& m, const Ledger& l) {
    m.rows = l.rows;
    m.selected = l.selected;
    m.hands = l.hands;
    m.wins = l.wins;
    m.summary = l.summary;
}

// The commands made, as the user can undo and redo them: the first `done`
// of them are in effect.
struct Done {
    QString name;
    Ledger before, after;
};

// What the prompt showed while it was open.
struct PromptSeen {
    bool shown = false;
    QString title, text, initial, selected, before;  // `before`: the text when OK or Cancel
};

}  // namespace

class RandomSessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void session();

private:
    // The actions.
    void wonHand(bool byButton);
    void changeSetting();
    void changeMode();
    void recount();
    void rightPress();
    void deleteDirectly();
    void selectRow();
    void undoOrRedo();
    void deleteCurrentInModel();
    void deleteAllInModel();

    // After a ledger command has changed the model: `before` is the model
    // as it was, and the command goes on the list that undo works through.
    void performed(const QString& name, const Ledger& before);
    QStringList expectedMenu() const;

    // Runs `action`, which makes the window open the dialogs that a script
    // answers, and all that it set off.
    void withDialogs(const std::function<void()>& action);
    void checkWindow();
    // Each dialog that the script expected opened and closed, and no other.
    void checkDialogs(const ModalScript& dialogs);

    QString hu();
    QString settingText();
    QString hugeText();
    QLineEdit* box(int i) const;
    QString& modelText(int i);
    QPoint rowPoint(int row);
    void note(const QString& what);

    StartedWindow window_;
    QPointer<MainWindow> alive_;
    std::unique_ptr<Random> random_;
    Model model_;
    std::vector<Done> history_;
    std::size_t done_ = 0;
    FocusWatch stepFocus_;
    int stepLossesSeen_ = 0;
    std::deque<QString> log_;
    PromptSeen prompt_;
    bool menuShown_ = false;
    bool forceHuge_ = false;  // the next settings text is a huge one
    int hands_ = 0, refusals_ = 0, cancels_ = 0, hugeTexts_ = 0, undos_ = 0, redos_ = 0;
};

void RandomSessionTest::initTestCase() {
    // Menus open and close at once, without a fade or a slide.
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
}

void RandomSessionTest::init() {
    QVERIFY(window_.start());
    alive_ = window_.get();
    window_->stepEdit()->installEventFilter(&stepFocus_);
    stepLossesSeen_ = stepFocus_.losses;
    model_ = Model{};
    history_.clear();
    done_ = 0;
}

void RandomSessionTest::performed(const QString& name, const Ledger& before) {
    history_.resize(done_);  // what could have been redone is gone
    history_.push_back({name, before, ledgerOf(model_)});
    done_ = history_.size();
}

QStringList RandomSessionTest::expectedMenu() const {
    const QString undo = done_ > 0 ? history_[done_ - 1].name : QString();
    const QString redo = done_ < history_.size() ? history_[done_].name : QString();
    return {QStringLiteral(u"删除当前"),
            "-",
            QStringLiteral(u"删除全部"),
            "-",
            undo.isEmpty() ? QStringLiteral(u"撤销(&Z)") : QStringLiteral(u"撤销 %1(&Z)").arg(undo),
            redo.isEmpty() ? QStringLiteral(u"重做(&Y)") : QStringLiteral(u"重做 %1(&Y)").arg(redo),
            "-",
            QStringLiteral(u"账本(&B)…"),
            "-",
            QStringLiteral(u"退出")};
}

void RandomSessionTest::cleanup() { window_.reset(); }

QLineEdit* RandomSessionTest::box(int i) const {
    return i == 0   ? window_->thresholdEdit()
           : i == 1 ? window_->stepEdit()
                    : window_->unitPriceEdit();
}

QString& RandomSessionTest::modelText(int i) {
    return i == 0 ? model_.threshold : i == 1 ? model_.step : model_.price;
}

void RandomSessionTest::note(const QString& what) {
    log_.push_back(what);
    if (log_.size() > 40) log_.pop_front();
}

QPoint RandomSessionTest::rowPoint(int row) {
    TallyList& list = *window_->tallyList();
    list.scrollTo(list.model()->index(row, 0));
    QCoreApplication::processEvents();
    const int top = list.rowViewportPosition(row);
    return {20 + random_->below(600),
            top + 1 + random_->below(std::max(1, list.rowHeight(row) - 2))};
}

// ---------------------------------------------------------------------------
// Random inputs.

QString RandomSessionTest::hu() {
    static const std::array<QString, 18> edges = {"2147483647", "-2147483648",
                                                  "2147483648", "-2147483649",
                                                  "4294967297", "4294967295",
                                                  "4294967296", "99999999999999999999",
                                                  "0",          "-0",
                                                  "",           "-",
                                                  "007",        "--5",
                                                  "6-",         "18446744073709551617",
                                                  "-1",         "1"};
    Random& r = *random_;
    switch (r.below(6)) {
        case 0: return r.pick(edges);
        case 1: {  // near the threshold, when it is a number near the hu range
            const double t = tally::parseNumber(toGbk(model_.threshold));
            if (t > -1e6 && t < 1e6) return QString::number(std::int64_t(t) - 2 + r.below(5));
            return QString::number(r.below(30));
        }
        case 2: {  // digits, long or short
            QString s = r.chance(3) ? QStringLiteral("-") : QString();
            const int n = 1 + r.below(r.chance(4) ? 25 : 3);
            for (int i = 0; i < n; ++i) s += QChar(u'0' + r.below(10));
            return s;
        }
        default: return QString::number(r.below(40));
    }
}

QString RandomSessionTest::hugeText() {
    Random& r = *random_;
    ++hugeTexts_;
    switch (r.below(9)) {
        case 0: return QString(kMiB, u'1');                                // +inf
        case 1: return u'-' + QString(kMiB, u'9');                         // -inf
        case 2: return QString(kMiB, u' ') + u'5';                         // 5 after blanks
        case 3: return QStringLiteral("0.") + QString(kMiB, u'0') + u'1';  // underflow
        case 4: return QString(kMiB, u'0') + u'7';                         // 7
        case 5: return QString(kMiB / 2, QChar(0xFF11));                   // full-width 1s
        case 6: return QString(kMiB / 2, QChar(0x80E1));                   // 胡 胡 胡 …
        case 7: {                                                          // a digit, then noise
            QString s = QStringLiteral("3");
            s.reserve(kMiB);
            while (s.size() < kMiB) s += QChar(u'!' + r.below(90));
            return s;
        }
        default: {
            // 1 MiB of GBK bytes, mostly characters, broken here and there by
            // a lead byte without its trail byte, a bad trail byte, 0x80 or
            // 0xFF. (Random bytes throughout read as a jumble of scripts whose
            // layout in an edit box takes seconds; that is left to the short
            // texts.)
            std::string bytes;
            bytes.reserve(std::size_t(kMiB) + 2);
            while (bytes.size() < std::size_t(kMiB)) {
                switch (r.below(16)) {
                    case 0:
                        bytes += char(0x81 + r.below(0x7E));
                        bytes += char('0' + r.below(10));
                        break;
                    case 1:
                        bytes += char(0x81 + r.below(0x7E));
                        bytes += char(0x7F);
                        break;
                    case 2: bytes += r.chance(2) ? char(0x80) : char(0xFF); break;
                    case 3: bytes += char('0' + r.below(10)); break;
                    default:
                        bytes += char(0xB0 + r.below(0x28));
                        bytes += char(0xA1 + r.below(0x5E));
                        break;
                }
            }
            if (r.chance(2)) bytes += char(0xB0 + r.below(0x28));  // a lone lead byte at the end
            return fromGbk(bytes);
        }
    }
}

QString RandomSessionTest::settingText() {
    static const std::array<QString, 44> texts = {
        "6",           "3",          "0.5",
        "0",           "",           "1",
        "2",           "10",         "3.9",
        "-2.5",        "0.9",        "-3",
        "0.1",         "0.3",        "6.00000001",
        "1e400",       "-1e400",     "1e-400",
        "-0",          "nan",        "NaN",
        "-nan",        "inf",        "-inf",
        "infinity",    "1.#INF",     "-1.#IND",
        "1.#QNAN",     "1e3",        "1d2",
        "1e+x",        "+.5",        ".",
        "-",           "2147483647", "2147483648",
        "-2147483649", "4294967299", "9223372036854775808",
        "1e19",        "1,000",      "0x1A",
        " 6",          "1-2."};
    static const std::array<QString, 10> wide = {
        QStringLiteral(u"１２．５"),   QStringLiteral(u"－３"), QStringLiteral(u"　6"),
        QStringLiteral(u"６"),         QStringLiteral(u"6胡"),  QStringLiteral(u"０．５"),
        QStringLiteral(u"１ｅ４００"), QStringLiteral(u"３胡"), QStringLiteral(u"☆"),
        QStringLiteral(u"～9")};
    Random& r = *random_;
    if (forceHuge_ || r.chance(200)) {
        forceHuge_ = false;
        return hugeText();
    }
    switch (r.below(8)) {
        case 0:
        case 1:
        case 2: return r.pick(texts);
        case 3: return r.pick(wide);
        case 4: {  // runs of random bytes read as GBK, often around digits
            std::string bytes;
            const int n = 1 + (r.chance(20) ? r.below(4096) : r.below(12));
            for (int i = 0; i < n; ++i)
                bytes += r.chance(2) ? char(0x80 + r.below(128)) : char('0' + r.below(10));
            return fromGbk(bytes);
        }
        case 5: {  // a number of the characters that numbers are made of
            static const QString alphabet = QStringLiteral(u"0123456789.-+eEdD 　１．－");
            QString s;
            const int n = 1 + r.below(10);
            for (int i = 0; i < n; ++i) s += alphabet[r.below(int(alphabet.size()))];
            return s;
        }
        default:
            return QString::number(r.below(12)) +
                   (r.chance(2) ? "." + QString::number(r.below(100)) : "");
    }
}

// ---------------------------------------------------------------------------
// Actions.

void RandomSessionTest::withDialogs(const std::function<void()>& action) {
    action();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void RandomSessionTest::wonHand(bool byButton) {
    Random& r = *random_;
    int seat;
    if (byButton) {
        const int inPlay = tally::opponentCount(model_.mode) + 1;
        seat = 1 + r.below(inPlay);
    } else {
        seat = 1 + r.below(4);  // the command itself does not check the mode
    }

    // The step box is read before the prompt opens: a click on a won button
    // takes the focus first, so the step box has been normalised by then.
    const bool stepHasFocus = window_->stepEdit()->hasFocus();
    const QString stepRead = byButton && stepHasFocus ? normalisedStep(model_.step) : model_.step;

    // How the prompt is answered.
    enum { Type, TypeAfter, Paste, Initial, Cancel } how;
    const int h = r.below(20);
    how = h < 9 ? Type : h < 11 ? TypeAfter : h < 14 ? Paste : h < 17 ? Initial : Cancel;
    QString input = how == Initial || how == Cancel ? QString() : hu();
    if (how == Type && r.chance(4)) {
        // Characters that the prompt drops.
        const QString noise = QStringLiteral(u"a .+x胡１");
        input.insert(r.below(int(input.size()) + 1), noise[r.below(int(noise.size()))]);
    }
    if (how == Paste && r.chance(3))
        input = QStringLiteral(" \t+") + input + QStringLiteral("abc 9");
    // How OK or Cancel is given. The mnemonics (Alt+O, Alt+C) show their
    // button pressed for a moment before it acts, so they come rarely.
    const int closeBy = r.chance(60) ? 19 : r.below(19);

    QString expectedText = model_.threshold;
    if (how == Type && !typedPart(input, false).isEmpty()) expectedText = typedPart(input, false);
    if (how == TypeAfter) expectedText = model_.threshold + typedPart(input, false);
    if (how == Paste) expectedText = input;

    const std::int32_t value = promptValue(expectedText);
    const tally::SettlementSettings settings{toGbk(model_.threshold), toGbk(stepRead),
                                             toGbk(model_.price)};
    const int cellsRead = 2 + tally::opponentCount(model_.mode);
    tally::LastRowCells last;
    if (!model_.rows.empty())
        for (int c = 0; c < cellsRead; ++c)
            last[std::size_t(c)] = (*model_.rows.back())[std::size_t(c)];
    const auto outcome = tally::settleHand(
        seat, model_.mode, settings, value, toGbk(kSeatTitles[std::size_t(seat - 1)]), last,
        int(model_.rows.size()), model_.wins[std::size_t(seat - 1)]);
    const auto* settled = std::get_if<tally::Settled>(&outcome);

    note(QStringLiteral("won hand: seat %1 %2, prompt %3 %4 (%5)")
             .arg(seat)
             .arg(byButton ? "by its button" : "by the command")
             .arg(how == Cancel    ? "cancelled"
                  : how == Initial ? "accepted as it opened"
                                   : "given")
             .arg(shown(input))
             .arg(how == Cancel ? "no change"
                  : settled     ? "settles"
                                : "refused"));

    prompt_ = PromptSeen{};
    if (how == Paste) QGuiApplication::clipboard()->setText(input);
    QString refusalSeen;
    ModalScript dialogs;
    dialogs.expect([this, how, input, closeBy, &r](QWidget* dialog) {
        prompt_.shown = true;
        prompt_.title = dialog->windowTitle();
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("promptText")))
            prompt_.text = label->text();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("valueEdit"));
        if (edit == nullptr) return;
        prompt_.initial = edit->text();
        prompt_.selected = edit->selectedText();
        if (how == Type) typeText(edit, input);
        if (how == TypeAfter) {
            QTest::keyClick(edit, Qt::Key_End);
            typeText(edit, input);
        }
        if (how == Paste) {
            if (r.chance(2))
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            else
                QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        }
        prompt_.before = edit->text();
        if (how == Cancel) {
            if (closeBy < 8)
                QTest::keyClick(edit, Qt::Key_Escape);
            else if (closeBy < 14)
                clickButton(dialog, "cancelButton");
            else if (closeBy < 19)
                dialog->close();  // the close box
            else {
                QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier);
                (void)QTest::qWaitFor([dialog] { return !dialog->isVisible(); });
            }
        } else {
            if (closeBy < 8)
                QTest::keyClick(edit, Qt::Key_Return);
            else if (closeBy < 11)
                QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
            else if (closeBy < 19)
                clickButton(dialog, "okButton");
            else {
                QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
                (void)QTest::qWaitFor([dialog] { return !dialog->isVisible(); });
            }
        }
    });
    const bool refused = how != Cancel && settled == nullptr;
    if (refused) {
        const int by = r.below(4);
        dialogs.expect([&refusalSeen, by](QWidget* box) {
            const auto* text = box->findChild<QLabel*>(QStringLiteral("messageText"));
            refusalSeen = box->windowTitle() + u'|' + (text ? text->text() : QString());
            if (by == 0)
                QTest::keyClick(box, Qt::Key_Return);
            else if (by == 1)
                QTest::keyClick(box, Qt::Key_Escape);
            else if (by == 2)
                box->close();
            else
                clickCaption(box, QStringLiteral(u"确定"));
        });
    }

    withDialogs([&] {
        if (byButton)
            QTest::mouseClick(window_->seatWonButton(seat), Qt::LeftButton);
        else
            window_->onSeatWon(seat);
    });

    QVERIFY2(prompt_.shown, "no prompt opened");
    QCOMPARE(prompt_.title, QStringLiteral(u"请输入总胡数"));
    QCOMPARE(prompt_.text, QStringLiteral(u"请输入[") + kSeatTitles[std::size_t(seat - 1)] +
                               QStringLiteral(u"]总胡数..."));
    COMPARE_TEXT(prompt_.initial, model_.threshold);
    COMPARE_TEXT(prompt_.selected, model_.threshold);
    if (how != Cancel) COMPARE_TEXT(prompt_.before, expectedText);
    if (refused) QCOMPARE(refusalSeen, QStringLiteral(u"信息：|") + kRefusalText);
    checkDialogs(dialogs);
    if (QTest::currentTestFailed()) return;

    if (how == Cancel) {
        ++cancels_;
        return;
    }
    if (!settled) {
        ++refusals_;
        return;
    }
    ++hands_;
    // Counted apart from the engine: the hands counter is the number of rows
    // once the new one is in, and a win counter (a whole number, from "0"
    // on) goes up by one.
    const std::string& wins = model_.wins[std::size_t(seat - 1)];
    QCOMPARE(QString::fromStdString(settled->handsText), QString::number(model_.rows.size() + 1));
    QCOMPARE(QString::fromStdString(settled->winnerCounterText),
             QString::number(QString::fromStdString(wins).toLongLong() + 1));
    const Ledger before = ledgerOf(model_);
    model_.rows.push_back(std::make_shared<const tally::TallyRow>(settled->newRow));
    model_.selected = int(model_.rows.size()) - 1;
    model_.summary = fromGbk(settled->handSummary);
    model_.hands = settled->handsText;
    model_.wins[std::size_t(seat - 1)] = settled->winnerCounterText;
    performed(kSeatTitles[std::size_t(seat - 1)] + QStringLiteral(u"胡牌"), before);
}

void RandomSessionTest::changeSetting() {
    Random& r = *random_;
    // A huge text does not stay long (every repaint of its box lays all of
    // it out): a change of the settings most often goes to its box.
    int i = r.below(3);
    for (int k = 0; k < 3; ++k)
        if (modelText(k).size() > kHuge && !r.chance(4)) i = k;
    QLineEdit* edit = box(i);
    QString& text = modelText(i);
    const QString newText = settingText();
    const char* const names[3] = {"threshold", "step", "unit price"};
    const int how = r.below(10);
    if (how < 3) {
        note(QStringLiteral("%1 box: set to %2").arg(names[i], shown(newText)));
        edit->setText(newText);
        text = newText;
    } else if (how < 7) {
        QGuiApplication::clipboard()->setText(newText);
        edit->setFocus();
        if (r.chance(2) || text.size() > kHuge) {
            note(QStringLiteral("%1 box: all of it replaced by pasting %2")
                     .arg(names[i], shown(newText)));
            edit->selectAll();
            text = newText;
        } else {
            const int at = r.below(int(text.size()) + 1);
            note(QStringLiteral("%1 box: %2 pasted at %3").arg(names[i], shown(newText)).arg(at));
            edit->deselect();
            edit->setCursorPosition(at);
            text = text.left(at) + newText + text.mid(at);
        }
        if (r.chance(2))
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        else
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (how < 9) {
        const QString typed = newText.left(24);
        note(QStringLiteral("%1 box: typed %2 over all of it").arg(names[i], shown(typed)));
        edit->setFocus();
        edit->selectAll();
        typeText(edit, typed);
        // The first character kept replaces the selection; dropped ones
        // leave the box as it was.
        const QString kept = typedPart(typed, edit != window_->stepEdit());
        if (!kept.isEmpty()) text = kept;
    } else {
        note(QStringLiteral("%1 box: emptied with Delete").arg(names[i]));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        text.clear();
    }
}

void RandomSessionTest::changeMode() {
    Random& r = *random_;
    const std::array<tally::PlayerMode, 3> modes = {tally::PlayerMode::TwoPlayers,
                                                    tally::PlayerMode::ThreePlayers,
                                                    tally::PlayerMode::FourPlayers};
    const std::array<QRadioButton*, 3> radios = {
        window_->twoPlayersRadio(), window_->threePlayersRadio(), window_->fourPlayersRadio()};
    const int i = r.below(3);
    const int how = r.below(6);
    if (how < 4) {
        note(QStringLiteral("mode: clicked %1").arg(radios[std::size_t(i)]->text()));
        QRadioButton* radio = radios[std::size_t(i)];
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        model_.mode = modes[std::size_t(i)];
    } else if (how == 4) {
        static const std::array<Qt::Key, 4> keys = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right,
                                                    Qt::Key_Down};
        const Qt::Key key = r.pick(keys);
        const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
        const int j = (i + (forward ? 1 : 2)) % 3;
        note(QStringLiteral("mode: arrow key %1 from %2")
                 .arg(int(key), 0, 16)
                 .arg(radios[std::size_t(i)]->text()));
        radios[std::size_t(i)]->setFocus();
        QTest::keyClick(radios[std::size_t(i)], key);
        model_.mode = modes[std::size_t(j)];
    } else {
        note(QStringLiteral("mode: Space on %1").arg(radios[std::size_t(i)]->text()));
        radios[std::size_t(i)]->setFocus();
        QTest::keyClick(radios[std::size_t(i)], Qt::Key_Space);
        model_.mode = modes[std::size_t(i)];
    }
}

void RandomSessionTest::recount() {
    Random& r = *random_;
    const bool ok = r.below(3) != 0;
    const int by = r.below(3);
    const bool bySpace = r.chance(4);
    note(QStringLiteral("重新计数 by %1, answered %2 (way %3)")
             .arg(bySpace ? "Space" : "a click", ok ? "OK" : "Cancel")
             .arg(by));
    QString seen;
    ModalScript dialogs;
    dialogs.expect([&seen, ok, by](QWidget* box) {
        const auto* text = box->findChild<QLabel*>(QStringLiteral("messageText"));
        seen = box->windowTitle() + u'|' + (text ? text->text() : QString());
        const QString caption = ok ? QStringLiteral(u"确定") : QStringLiteral(u"取消");
        if (by == 0) {
            QTest::keyClick(box, ok ? Qt::Key_Return : Qt::Key_Escape);
        } else if (by == 1 || ok) {
            clickCaption(box, caption);
        } else {
            box->close();  // the close box answers Cancel
        }
    });
    withDialogs([&] {
        QPushButton* button = window_->recountButton();
        if (bySpace) {
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    QCOMPARE(seen, QStringLiteral(u"温馨提示|") + kRecountQuestion);
    checkDialogs(dialogs);
    if (QTest::currentTestFailed()) return;
    if (ok && !model_.rows.empty()) {
        const Ledger before = ledgerOf(model_);
        model_.rows.push_back(std::make_shared<const tally::TallyRow>(
            tally::TallyRow{"0", "0", "0", "0", "0", toGbk(QStringLiteral(u"重新计数！"))}));
        model_.selected = int(model_.rows.size()) - 1;
        model_.hands = std::string(1, '0');
        performed(QStringLiteral(u"重新计数"), before);
    }
}

void RandomSessionTest::rightPress() {
    Random& r = *random_;
    TallyList& list = *window_->tallyList();
    const int n = int(model_.rows.size());
    int row = -1;
    QPoint at;
    if (n > 0 && !r.chance(8)) {
        row = r.below(n);
        at = rowPoint(row);
    } else {
        // Below the last row, where the rows leave room.
        if (n > 0) list.scrollTo(list.model()->index(n - 1, 0));
        QCoreApplication::processEvents();
        const int y = n == 0 ? 4 : list.rowViewportPosition(n - 1) + list.rowHeight(n - 1) + 4;
        if (y >= list.viewport()->height() - 2) {
            row = r.below(n);
            at = rowPoint(row);
        } else {
            at = {20 + r.below(600), y};
        }
    }
    // 删除当前 only over a row: below the last row the selection is the
    // platform's business.
    enum { DeleteCurrent, DeleteAll, Escape, Elsewhere } choice;
    const int c = r.below(10);
    choice = c < 5 ? DeleteCurrent : c < 6 ? DeleteAll : c < 9 ? Escape : Elsewhere;
    if (row < 0 && choice == DeleteCurrent) choice = Escape;
    const bool byMouse = r.chance(2);
    static const char* const choices[] = {"删除当前", "删除全部", "Escape", "a click elsewhere"};
    note(QStringLiteral("right-press on %1, then %2%3")
             .arg(row < 0 ? QStringLiteral("the empty area") : QStringLiteral("row %1").arg(row),
                  QString::fromUtf8(choices[choice]),
                  choice <= DeleteAll ? (byMouse ? " by the mouse" : " by Enter") : ""));

    menuShown_ = false;
    QStringList items;
    const auto waiting = whenPopupOpens([this, choice, byMouse, &items](QMenu* menu) {
        menuShown_ = true;
        for (QAction* a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (choice == DeleteCurrent || choice == DeleteAll) {
            QAction* item = menu->findChild<QAction*>(choice == DeleteCurrent ? "deleteCurrentItem"
                                                                              : "deleteAllItem");
            if (item == nullptr) return;
            if (byMouse) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            } else {
                menu->setActiveAction(item);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        } else if (choice == Escape) {
            QTest::keyClick(menu, Qt::Key_Escape);
        }  // else left open: the driver closes it, as a click elsewhere does
    });
    const int selectedBefore = currentRow(list);
    ModalScript dialogs;
    withDialogs([&] {
        QTest::mousePress(list.viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, at);
    });
    *waiting = false;
    QVERIFY2(menuShown_, "no pop-up menu");
    QCOMPARE(items, expectedMenu());
    checkDialogs(dialogs);

    if (row >= 0) {
        model_.selected = row;  // the press went on to the list
    } else {
        // Whatever the list does with a press below its rows, it selects no
        // row that is not there.
        const int now = currentRow(list);
        QVERIFY2(now == -1 || now == selectedBefore || choice == DeleteAll,
                 qPrintable(QStringLiteral("selection %1 after a press below the rows").arg(now)));
        model_.selected = choice == DeleteAll ? -1 : now;
    }
    if (choice == DeleteCurrent) {
        deleteCurrentInModel();
    } else if (choice == DeleteAll) {
        deleteAllInModel();
    }
}

void RandomSessionTest::deleteCurrentInModel() {
    int row = model_.selected;
    if (row < 0) return;
    const Ledger before = ledgerOf(model_);
    model_.rows.erase(model_.rows.begin() + row);
    if (row == int(model_.rows.size())) --row;
    model_.selected = row;
    performed(QStringLiteral(u"删除当前"), before);
}

void RandomSessionTest::deleteAllInModel() {
    const Ledger before = ledgerOf(model_);
    model_.rows.clear();
    model_.selected = -1;
    model_.resetCounters();
    // A command that changes nothing is not one to undo.
    const Ledger after = ledgerOf(model_);
    if (before.rows.empty() && before.selected == after.selected && before.hands == after.hands &&
        before.wins == after.wins && before.summary == after.summary) {
        return;
    }
    performed(QStringLiteral(u"删除全部"), before);
}

void RandomSessionTest::deleteDirectly() {
    if (random_->chance(6)) {
        note(QStringLiteral("删除全部 called directly"));
        window_->onDeleteAll();
        deleteAllInModel();
        return;
    }
    note(QStringLiteral("删除当前 called directly, row %1 selected").arg(model_.selected));
    window_->onDeleteCurrent();
    deleteCurrentInModel();
}

void RandomSessionTest::undoOrRedo() {
    Random& r = *random_;
    const bool undo = r.below(3) != 0;
    // Ctrl+Z; Ctrl+Y or Ctrl+Shift+Z; the pop-up menu's item; or the keys in
    // an edit box, where they are the box's own and undo no command.
    const int how = r.below(10);
    TallyList& list = *window_->tallyList();
    // Keys reach the window's shortcuts when it is the active window, as it
    // is again once the dialogs that an action opened have closed.
    QApplication::setActiveWindow(window_.get());
    if (how < 2) {
        QLineEdit* edit = box(r.below(3));
        note(QStringLiteral("%1 keys in the %2 box")
                 .arg(undo ? "undo" : "redo", edit->objectName()));
        edit->setFocus();
        edit->setText(edit->text());  // the box has nothing of its own to undo
        if (undo) {
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        } else {
            QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        return;
    }
    if (how < 7) {
        QWidget* target =
            r.chance(2) ? static_cast<QWidget*>(&list) : window_->seatWonButton(1 + r.below(2));
        note(QStringLiteral("%1 by its keys").arg(undo ? "undo" : "redo"));
        target->setFocus();
        if (undo) {
            QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        } else if (r.chance(2)) {
            QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
        } else {
            QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QCoreApplication::processEvents();
    } else {
        note(QStringLiteral("%1 from the pop-up menu").arg(undo ? "undo" : "redo"));
        // The press goes on to the list: over the selected row it keeps the
        // selection; with none, over the empty area below the rows it keeps
        // none, and over a row it selects that row.
        const int n = int(model_.rows.size());
        QPoint at(20, 4);
        if (model_.selected >= 0) {
            at = rowPoint(model_.selected);
        } else if (n > 0) {
            list.scrollTo(list.model()->index(n - 1, 0));
            QCoreApplication::processEvents();
            at.ry() = list.rowViewportPosition(n - 1) + list.rowHeight(n - 1) + 4;
            if (at.y() >= list.viewport()->height() - 2) {
                model_.selected = r.below(n);
                at = rowPoint(model_.selected);
            }
        }
        QStringList items;
        bool shown = false;
        const auto waiting = whenPopupOpens([&, undo](QMenu* menu) {
            shown = true;
            for (QAction* a : menu->actions())
                items << (a->isSeparator() ? QStringLiteral("-") : a->text());
            QAction* item = menu->findChild<QAction*>(undo ? "undoItem" : "redoItem");
            if (item && item->isEnabled()) {
                menu->setActiveAction(item);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        ModalScript dialogs;
        withDialogs([&] {
            QTest::mousePress(list.viewport(), Qt::RightButton, {}, at);
            QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, at);
        });
        *waiting = false;
        QVERIFY2(shown, "no pop-up menu");
        QCOMPARE(items, expectedMenu());
        checkDialogs(dialogs);
    }
    if (undo && done_ > 0) {
        putBack(model_, history_[--done_].before);
        ++undos_;
    } else if (!undo && done_ < history_.size()) {
        putBack(model_, history_[done_++].after);
        ++redos_;
    }
}

void RandomSessionTest::selectRow() {
    Random& r = *random_;
    TallyList& list = *window_->tallyList();
    const int n = int(model_.rows.size());
    if (n == 0 || r.chance(5)) {
        note(QStringLiteral("selection dropped"));
        setCurrentRow(list, -1);
        model_.selected = -1;
        return;
    }
    const int row = r.below(n);
    note(QStringLiteral("row %1 clicked").arg(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(row));
    model_.selected = row;
}

// ---------------------------------------------------------------------------
// Checks.

void RandomSessionTest::checkDialogs(const ModalScript& dialogs) {
    QStringList unexpected;
    for (const Asked& a : dialogs.unexpected()) unexpected << a.title + u' ' + a.text;
    QVERIFY2(unexpected.isEmpty(),
             qPrintable(u"a dialog nobody expected: "_qs + unexpected.join(u"; "_qs)));
    QVERIFY2(dialogs.unanswered() == 0, "an expected dialog did not open");
    QVERIFY2(dialogs.leftOpen() == 0, "a dialog stayed open after its answer");
}

void RandomSessionTest::checkWindow() {
    QVERIFY2(alive_, "the window is gone");
    QVERIFY2(window_->isVisible(), "the window is no longer shown");
    QVERIFY2(QApplication::activeModalWidget() == nullptr, "a modal dialog is still open");
    QVERIFY2(QApplication::activePopupWidget() == nullptr, "a pop-up is still open");

    const TallyList& list = *window_->tallyList();
    QCOMPARE(countRows(list), int(model_.rows.size()));
    for (int r = 0; r < int(model_.rows.size()); ++r) {
        for (int c = 0; c < 6; ++c) {
            const std::string cell = readCell(list, r, c);
            if (cell != (*model_.rows[std::size_t(r)])[std::size_t(c)]) {
                QFAIL(qPrintable(
                    QStringLiteral("row %1 cell %2 reads %3, expected %4")
                        .arg(r)
                        .arg(c)
                        .arg(shown(fromGbk(cell)),
                             shown(fromGbk((*model_.rows[std::size_t(r)])[std::size_t(c)])))));
            }
        }
    }
    QCOMPARE(currentRow(list), model_.selected);

    const CounterStatusBar& bar = *window_->counterStatusBar();
    QCOMPARE(fromGbk(readPart(bar, 1)), fromGbk(model_.hands));
    for (int seat = 1; seat <= 4; ++seat)
        QCOMPARE(fromGbk(readPart(bar, 2 * seat + 1)), fromGbk(model_.wins[std::size_t(seat - 1)]));
    for (int part : {0, 2, 4, 6, 8, 10})
        QCOMPARE(fromGbk(readPart(bar, part)), kPartCaptions[std::size_t(part)]);
    QCOMPARE(window_->summaryLabel()->text(), model_.summary);

    COMPARE_TEXT(window_->thresholdEdit()->text(), model_.threshold);
    COMPARE_TEXT(window_->stepEdit()->text(), model_.step);
    COMPARE_TEXT(window_->unitPriceEdit()->text(), model_.price);

    const int n = tally::opponentCount(model_.mode);
    QCOMPARE(window_->twoPlayersRadio()->isChecked(), n == 1);
    QCOMPARE(window_->threePlayersRadio()->isChecked(), n == 2);
    QCOMPARE(window_->fourPlayersRadio()->isChecked(), n == 3);
    QVERIFY(window_->seatWonButton(1)->isEnabled());
    QVERIFY(window_->seatWonButton(2)->isEnabled());
    QCOMPARE(window_->seatWonButton(3)->isEnabled(), n >= 2);
    QCOMPARE(window_->seatWonButton(4)->isEnabled(), n == 3);
}

void RandomSessionTest::session() {
    const QByteArray startText = qgetenv("SUANPAN_RANDOM_START");
    std::uint64_t start = 0;
    if (startText.isEmpty()) {
        std::random_device device;
        start = (std::uint64_t(device()) << 32) ^ device();
    } else {
        bool ok = false;
        start = startText.trimmed().toULongLong(&ok);
        QVERIFY2(ok, "SUANPAN_RANDOM_START is not a whole number");
    }
    int actions = kDefaultActions;
    if (const QByteArray n = qgetenv("SUANPAN_RANDOM_ACTIONS"); !n.isEmpty()) {
        bool ok = false;
        actions = n.trimmed().toInt(&ok);
        QVERIFY2(ok && actions > 0, "SUANPAN_RANDOM_ACTIONS is not a positive whole number");
    }
    const QByteArray repeat = QStringLiteral("SUANPAN_RANDOM_START=%1 QT_QPA_PLATFORM=offscreen %2")
                                  .arg(start)
                                  .arg(QCoreApplication::applicationFilePath())
                                  .toLocal8Bit();
    qInfo("random session: start value %llu, %d actions", static_cast<unsigned long long>(start),
          actions);
    random_ = std::make_unique<Random>(start);
    log_.clear();
    hands_ = refusals_ = cancels_ = hugeTexts_ = undos_ = redos_ = 0;

    int action = 0;
    const auto report = qScopeGuard([&] {
        if (!QTest::currentTestFailed()) return;
        qWarning("random session failed at action %d of %d; the last actions:", action + 1,
                 actions);
        for (const QString& line : log_) qWarning("  %s", qPrintable(line));
        qWarning("repeat this run with:\n  %s", repeat.constData());
    });

    QElapsedTimer clock;
    clock.start();
    std::array<qint64, 9> spent{};
    qint64 slowest = 0;
    QString slowestAction;
    for (; action < actions; ++action) {
        const bool huge = model_.threshold.size() > kHuge || model_.step.size() > kHuge ||
                          model_.price.size() > kHuge;
        // While a box holds a huge text, one action in three changes the settings.
        int a = huge && random_->chance(3) ? 40 : random_->below(100);
        // Every run pastes or sets a few huge texts at least.
        if (action % 1000 == 500) {
            forceHuge_ = true;
            a = 40;
        }
        const qint64 began = clock.nsecsElapsed();
        const int kind = a < 38   ? 0
                         : a < 56 ? 1
                         : a < 63 ? 2
                         : a < 69 ? 3
                         : a < 79 ? 4
                         : a < 85 ? 5
                         : a < 93 ? 6
                                  : 7;
        if (a < 30)
            wonHand(true);
        else if (a < 38)
            wonHand(false);
        else if (a < 56)
            changeSetting();
        else if (a < 63)
            changeMode();
        else if (a < 69)
            recount();
        else if (a < 79)
            rightPress();
        else if (a < 85)
            deleteDirectly();
        else if (a < 93)
            selectRow();
        else
            undoOrRedo();
        if (QTest::currentTestFailed()) return;
        const qint64 took = clock.nsecsElapsed() - began;
        spent[kind] += took;
        if (took > slowest && !log_.empty()) {
            slowest = took;
            slowestAction = log_.back();
        }
        const qint64 checkBegan = clock.nsecsElapsed();
        // Each time the step box lost the focus it was normalised.
        if (stepFocus_.losses != stepLossesSeen_) {
            stepLossesSeen_ = stepFocus_.losses;
            model_.step = normalisedStep(model_.step);
        }
        checkWindow();
        if (QTest::currentTestFailed()) return;
        spent[8] += clock.nsecsElapsed() - checkBegan;
    }
    qInfo(
        "random session: ms spent on hands %lld, settings %lld, modes %lld, 重新计数 %lld, "
        "right-presses %lld, deletes %lld, selections %lld, undo and redo %lld, checks %lld",
        spent[0] / 1000000, spent[1] / 1000000, spent[2] / 1000000, spent[3] / 1000000,
        spent[4] / 1000000, spent[5] / 1000000, spent[6] / 1000000, spent[7] / 1000000,
        spent[8] / 1000000);
    qInfo("random session: the slowest action took %lld ms: %s", slowest / 1000000,
          qPrintable(slowestAction));
    qInfo(
        "random session: %d actions in %lld ms: %d hands settled, %d refused, %d prompts "
        "cancelled, %d texts of 1 MiB, %d commands undone, %d redone",
        actions, static_cast<long long>(clock.elapsed()), hands_, refusals_, cancels_, hugeTexts_,
        undos_, redos_);
    // A long session that hardly settled or refused a hand has not tested much.
    if (actions >= 1000) {
        QVERIFY(hands_ > actions / 10);
        QVERIFY(refusals_ > 0);
        QVERIFY(cancels_ > 0);
        QVERIFY(undos_ > 0);
        QVERIFY(redos_ > 0);
    }
}

QTEST_MAIN(RandomSessionTest)
#include "random_session_test.moc"

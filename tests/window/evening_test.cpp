// The evening's model and its ledger commands, without a window: what each
// command makes of the evening, what undo puts back and redo puts again,
// and the edges where a command has nothing to do.
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <optional>

#include "evening/history.hpp"
#include "text/gbk.hpp"

using namespace suanpan;

namespace {

// Everything the evening holds, for comparing two states whole.
struct State {
    std::vector<TallyRow> rows;
    LedgerState ledger;
    std::array<QString, kSettingCount> settings;
    tally::PlayerMode mode;
    bool operator==(const State&) const = default;
};

State stateOf(const Evening& e) {
    State s;
    for (int r = 0; r < e.rowCount(); ++r) s.rows.push_back(e.row(r));
    s.ledger = e.ledger();
    for (int i = 0; i < kSettingCount; ++i) s.settings[std::size_t(i)] = e.setting(Setting(i));
    s.mode = e.mode();
    return s;
}

QString describe(const State& s) {
    QStringList rows;
    for (const TallyRow& r : s.rows) {
        QStringList cells;
        for (const std::string& c : r.cells) cells << fromGbk(c);
        rows << cells.join(u'|') + (r.reset ? QStringLiteral(" (reset)") : QString());
    }
    QStringList counters;
    for (const std::string& c : s.ledger.counters) counters << fromGbk(c);
    return QStringLiteral("rows [%1], selected %2, summary \"%3\", counters [%4]")
        .arg(rows.join(u"; "_qs))
        .arg(s.ledger.selected)
        .arg(fromGbk(s.ledger.summary), counters.join(u','));
}

// An evening as the window starts it, with hands won by the given seats
// (9 hu each) through the history.
struct Fixture {
    Evening evening;
    History history{evening};

    explicit Fixture(std::initializer_list<int> winners = {}) {
        for (int part : kCounterParts) evening.setCounter(part, "0");
        for (int seat : winners) hand(seat, 9);
    }
    bool hand(int seat, std::int32_t hu) {
        auto change = wonHand(evening, seat, hu, evening.setting(Setting::Step));
        if (!change) return false;
        history.perform(std::move(*change));
        return true;
    }
};

using Command = std::function<std::optional<LedgerChange>(const Evening&)>;

}  // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(State)

class EveningTest : public QObject {
    Q_OBJECT
private slots:
    void commandThenUndoThenRedo_data();
    void commandThenUndoThenRedo();
    void commandsWithNothingToDo();
    void handReadsTheStepGivenAndTheOtherSettingsNow();
    void undoGoesBackThroughEveryCommand();
    void aNewCommandDropsWhatCouldBeRedone();
    void selectionFollowsTheRows();
    void rebuildSendsTheWholeEveningOnce();
};

void EveningTest::commandThenUndoThenRedo_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lastRowAfter");  // cells 0 to 4
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<int>("selectedAfter");
    // Four players, defaults, three hands won by 甲方, 乙方, 丙方 with 9 hu:
    // rows "1" "2" "3".
    const auto hand = [](int seat, std::int32_t hu) {
        return Command([seat, hu](const Evening& e) {
            return wonHand(e, seat, hu, e.setting(Setting::Step));
        });
    };
    QTest::newRow("a hand") << hand(4, 12) << 0 << u"丁方胡牌"_qs
                            << QStringList{"4", "-0.5", "-0.5", "-0.5", "1.5"} << 4 << 3;
    QTest::newRow("重新计数") << Command(recount) << 1 << u"重新计数"_qs
                              << QStringList{"0", "0", "0", "0", "0"} << 4 << 3;
    QTest::newRow("删除当前 in the middle") << Command(deleteCurrent) << 1 << u"删除当前"_qs
                                            << QStringList{"3", "1", "1", "1", "-3"} << 2 << 1;
    QTest::newRow("删除当前 of the last row") << Command(deleteCurrent) << 2 << u"删除当前"_qs
                                              << QStringList{"2", "2", "2", "-2", "-2"} << 2 << 1;
    QTest::newRow("删除全部") << Command(deleteAll) << 2 << u"删除全部"_qs
                              << QStringList{"", "", "", "", ""} << 0 << -1;
}

void EveningTest::commandThenUndoThenRedo() {
    QFETCH(Command, command);
    QFETCH(int, selectedBefore);
    QFETCH(QString, name);
    QFETCH(QStringList, lastRowAfter);
    QFETCH(int, rowsAfter);
    QFETCH(int, selectedAfter);
    Fixture f{1, 2, 3};
    f.evening.setSelected(selectedBefore);
    f.evening.setSetting(Setting::Threshold, u"5"_qs);  // not the ledger's: kept through undo
    const State before = stateOf(f.evening);

    std::optional<LedgerChange> change = command(f.evening);
    QVERIFY(change.has_value());
    QCOMPARE(commandName(*change), name);
    f.history.perform(std::move(*change));
    const State after = stateOf(f.evening);
    QCOMPARE(f.evening.rowCount(), rowsAfter);
    QCOMPARE(f.evening.selected(), selectedAfter);
    QStringList last;
    for (const std::string& c : f.evening.lastRowCells()) last << fromGbk(c);
    QCOMPARE(last, lastRowAfter);
    QCOMPARE(f.history.nextUndo()->text(), name);

    QVERIFY(f.history.undo());
    QVERIFY2(stateOf(f.evening) == before, qPrintable(describe(stateOf(f.evening))));
    QCOMPARE(f.history.nextRedo()->text(), name);
    QVERIFY(f.history.redo());
    QVERIFY2(stateOf(f.evening) == after, qPrintable(describe(stateOf(f.evening))));
    // The rows put back are the very rows taken: the same texts, not a
    // settlement done again.
    QVERIFY(f.history.undo());
    QVERIFY(f.history.redo());
    QVERIFY(stateOf(f.evening) == after);
}

void EveningTest::commandsWithNothingToDo() {
    Fixture f;
    // An empty table gets no reset row, and with nothing selected 删除当前
    // takes nothing.
    QVERIFY(!recount(f.evening));
    QVERIFY(!deleteCurrent(f.evening));
    // 删除全部 on a table as it starts changes nothing...
    QVERIFY(!deleteAll(f.evening));
    // ...but on an empty table with counters left by deleted rows it puts
    // them back to "0".
    f.hand(1, 9);
    f.evening.setSelected(0);
    f.history.perform(*deleteCurrent(f.evening));
    QCOMPARE(f.evening.rowCount(), 0);
    QCOMPARE(f.evening.counter(kHandsPart), std::string("1"));
    auto clear = deleteAll(f.evening);
    QVERIFY(clear.has_value());
    f.history.perform(std::move(*clear));
    QCOMPARE(f.evening.counter(kHandsPart), std::string("0"));
    // A hand short of the threshold is refused: no change at all.
    const State before = stateOf(f.evening);
    QVERIFY(!wonHand(f.evening, 2, 5, f.evening.setting(Setting::Step)));
    QVERIFY(stateOf(f.evening) == before);
    // Nothing to redo, and undo stops at the first command.
    QVERIFY(!f.history.redo());
    QVERIFY(f.history.undo());
    QVERIFY(f.history.undo());
    QVERIFY(f.history.undo());
    QVERIFY(!f.history.undo());
    QCOMPARE(f.evening.rowCount(), 0);
    QCOMPARE(f.evening.counter(kHandsPart), std::string("0"));
}

void EveningTest::handReadsTheStepGivenAndTheOtherSettingsNow() {
    Fixture f;
    f.evening.setSetting(Setting::Step, u"0"_qs);
    f.evening.setSetting(Setting::UnitPrice, u"1"_qs);
    // 13 hu with the threshold 6 and the step "3" as given: two whole steps.
    auto change = wonHand(f.evening, 1, 13, u"3"_qs);
    QVERIFY(change.has_value());
    QCOMPARE(fromGbk(change->after->summary), u"甲方胡13胡,每人出:3元,共收:9元"_qs);
    // The account line and the row's 备注 are the same text; the row is
    // selected, the hands counted and the winner's wins.
    f.history.perform(std::move(*change));
    QCOMPARE(f.evening.cell(0, kNoteColumn), f.evening.summary());
    QCOMPARE(f.evening.selected(), 0);
    QCOMPARE(f.evening.counter(kHandsPart), std::string("1"));
    QCOMPARE(f.evening.counter(winsPart(1)), std::string("1"));
    QCOMPARE(f.evening.counter(winsPart(2)), std::string("0"));
}

void EveningTest::undoGoesBackThroughEveryCommand() {
    // Undo puts back the evening as it was when each command was made (a
    // row picked by hand in between included); redo as the command left it.
    Fixture f;
    std::vector<State> before, after;
    const auto keep = [&](std::optional<LedgerChange> change) {
        QVERIFY(change.has_value());
        before.push_back(stateOf(f.evening));
        f.history.perform(std::move(*change));
        after.push_back(stateOf(f.evening));
    };
    for (int seat : {1, 2, 3, 4, 1}) keep(wonHand(f.evening, seat, 9 + seat, u"3"_qs));
    keep(recount(f.evening));
    keep(wonHand(f.evening, 2, 6, u"3"_qs));
    f.evening.setSelected(2);
    keep(deleteCurrent(f.evening));
    keep(deleteAll(f.evening));
    for (std::size_t i = before.size(); i-- > 0;) {
        QVERIFY(f.history.undo());
        QVERIFY2(
            stateOf(f.evening) == before[i],
            qPrintable(
                QStringLiteral("undo of command %1: %2").arg(i).arg(describe(stateOf(f.evening)))));
    }
    QVERIFY(!f.history.undo());
    for (std::size_t i = 0; i < after.size(); ++i) {
        QVERIFY(f.history.redo());
        QVERIFY2(
            stateOf(f.evening) == after[i],
            qPrintable(
                QStringLiteral("redo of command %1: %2").arg(i).arg(describe(stateOf(f.evening)))));
    }
    QVERIFY(!f.history.redo());
}

void EveningTest::aNewCommandDropsWhatCouldBeRedone() {
    Fixture f{1, 2};
    QVERIFY(f.history.undo());
    QCOMPARE(f.history.nextRedo()->text(), u"乙方胡牌"_qs);
    QVERIFY(f.hand(3, 9));
    QVERIFY(f.history.nextRedo() == nullptr);
    QCOMPARE(f.history.nextUndo()->text(), u"丙方胡牌"_qs);
    QCOMPARE(f.evening.rowCount(), 2);
}

void EveningTest::selectionFollowsTheRows() {
    // The selection stays with its row as rows come and go, and a taken row
    // hands it over to the row below, or above when it was the last.
    Fixture f{1, 2, 3, 4};
    f.evening.setSelected(2);
    f.evening.takeRow(0);
    QCOMPARE(f.evening.selected(), 1);
    f.evening.insertRow(0, std::make_unique<TallyRow>());
    QCOMPARE(f.evening.selected(), 2);
    f.evening.takeRow(2);
    QCOMPARE(f.evening.selected(), 2);
    f.evening.takeRow(2);
    QCOMPARE(f.evening.selected(), 1);
    f.evening.setSelected(7);  // past the last: ignored
    QCOMPARE(f.evening.selected(), 1);
    f.evening.setSelected(-5);
    QCOMPARE(f.evening.selected(), -1);
    f.evening.takeAllRows();
    QCOMPARE(f.evening.selected(), -1);
    QCOMPARE(f.evening.handRowCount(), 0);
}

void EveningTest::rebuildSendsTheWholeEveningOnce() {
    Fixture f{1};
    QSignalSpy rowsIn(&f.evening, &Evening::rowsInserted);
    QSignalSpy rebuilt(&f.evening, &Evening::rebuilt);
    QSignalSpy selected(&f.evening, &Evening::selectedChanged);
    f.evening.rebuild([&] {
        for (int i = 0; i < 50; ++i) f.hand(2, 9);
        f.evening.setSelected(3);
    });
    QCOMPARE(rowsIn.size(), 0);
    QCOMPARE(rebuilt.size(), 1);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().first().toInt(), 3);
    QCOMPARE(f.evening.rowCount(), 51);
}

QTEST_GUILESS_MAIN(EveningTest)
#include "evening_test.moc"

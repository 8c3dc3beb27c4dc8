// Crash and restart: a long random session in a child process, killed with
// SIGKILL at a random moment, restarted on the same data folder and answered
// 是, again and again. After each restart the window must be exactly as it
// was after the last command that had returned, or after the command that
// was under way when the kill came (its transaction may have committed):
// every cell, the selection, the account line, the status-bar texts, the
// settings and the player mode.
//
// The commands include undo and redo, which the restarted window must show
// undone or redone, and be able to undo further.
//
// The child reports on standard output, flushed line by line:
//   "restored ROWS HASH"  once its window is up (after answering 是, if asked)
//   "pending ROWS HASH"   a state about to be stored, before its transaction
//   "done ROWS HASH"      after a command has returned
// HASH covers everything the store keeps. A table with no rows is not
// offered back, so after a kill there the restart shows a fresh window.
//
// Each run draws a start value and prints it; repeat a run with
//   SUANPAN_CRASH_START=<value> build/release/tests/window/crash_restart_test
// SUANPAN_CRASH_KILLS=<n> sets the number of kills (200).
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "modal_driver.hpp"
#include "started_window.hpp"
#include "table/counter_status_bar.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"

using namespace suanpan;
using namespace suanpan::testing;

namespace {

constexpr int kDefaultKills = 200;
// The child is killed this long after its window is up, at most: time for
// a few dozen commands.
constexpr qint64 kLongestRunUs = 250000;

// What the store keeps, as one hash, and the number of rows.
QByteArray stateLine(const MainWindow& w) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto add = [&hash](const QByteArray& bytes) {
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    };
    const TallyList& list = *w.tallyList();
    const int rows = countRows(list);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 6; ++c) add(QByteArray::fromStdString(readCell(list, r, c)));
    }
    add(QByteArray::number(currentRow(list)));
    add(w.summaryLabel()->text().toUtf8());
    for (int p = 0; p < 11; ++p) add(QByteArray::fromStdString(readPart(*w.counterStatusBar(), p)));
    for (const QLineEdit* e : {w.thresholdEdit(), w.stepEdit(), w.unitPriceEdit()}) {
        add(e->text().toUtf8());
    }
    add(QByteArray::number(w.twoPlayersRadio()->isChecked()     ? 2
                           : w.threePlayersRadio()->isChecked() ? 3
                                                                : 4));
    return QByteArray::number(rows) + ' ' + hash.result().toHex();
}

void report(const char* what, const MainWindow& w) {
    std::printf("%s %s\n", what, stateLine(w).constData());
    // No one reads any more: the test is gone (ended by a timeout, say).
    // Windows has no SIGPIPE to end the child then, so it ends itself.
    if (std::fflush(stdout) != 0) std::_Exit(4);
}

int runChild(const QString& folder, quint64 startValue) {
    StartedWindow run(folder);
    MainWindow& window = *run;
    // Connected before the keeper's own: each reports the state that the
    // keeper is about to store (not while the keeper restores the window).
    bool playing = false;
    const auto pending = [&window, &playing] {
        if (playing) report("pending", window);
    };
    QObject::connect(&window.history(), &History::performed, pending);
    QObject::connect(&window.history(), &History::undone, pending);
    QObject::connect(&window.history(), &History::redone, pending);
    QObject::connect(&window.evening(), &Evening::settingChanged, pending);
    QObject::connect(&window.evening(), &Evening::modeChanged, pending);
    if (!run.start()) {
        std::fprintf(stderr, "the window did not start\n");
        return 3;
    }
    const TallyStore& store = run.keeper()->store();
    if (!store.isOpen()) {
        std::fprintf(stderr, "the store did not open: %s\n", qPrintable(store.faultDetail()));
        return 3;
    }
    report("restored", window);
    playing = true;

    // The prompt answered with the next hu, 重新计数 with OK or Cancel; a
    // refusal, which has OK alone, is shut when Cancel is the answer.
    QString hu;
    bool recountOk = true;
    ModalScript answers([&](QWidget* dialog) {
        if (isPrompt(dialog)) {
            answerPrompt(dialog, hu);
        } else {
            clickCaption(dialog, recountOk ? QStringLiteral(u"确定") : QStringLiteral(u"取消"));
        }
    });

    std::mt19937_64 random(startValue);
    const auto below = [&random](int n) { return int(random() % std::uint64_t(n)); };
    static const char16_t* const settings[] = {u"6",    u"3",  u"0.5",  u"",   u"9",
                                               u"12.5", u"-2", u"１.5", u"胡", u"2147483648"};
    TallyList& list = *window.tallyList();
    for (;;) {
        const int a = below(100);
        if (a < 50) {
            hu = QString::number(below(30));
            window.onSeatWon(1 + below(4));
        } else if (a < 58) {
            recountOk = below(4) != 0;
            window.onRecount();
        } else if (a < 66) {
            window.onDeleteCurrent();
        } else if (a < 69) {
            window.onDeleteAll();
        } else if (a < 77) {
            QRadioButton* radios[] = {window.twoPlayersRadio(), window.threePlayersRadio(),
                                      window.fourPlayersRadio()};
            radios[below(3)]->click();
        } else if (a < 84) {
            QLineEdit* edits[] = {window.thresholdEdit(), window.stepEdit(),
                                  window.unitPriceEdit()};
            edits[below(3)]->setText(QString::fromUtf16(settings[below(10)]));
        } else if (a < 90) {
            window.onUndo();
        } else if (a < 93) {
            window.onRedo();
        } else {
            const int rows = countRows(list);
            setCurrentRow(list, rows == 0 ? -1 : below(rows + 1) - 1);
            report("pending", window);
        }
        QCoreApplication::processEvents();
        report("done", window);
    }
}

}  // namespace

class CrashRestartTest : public QObject {
    Q_OBJECT
private slots:
    void killedAndRestarted();
};

void CrashRestartTest::killedAndRestarted() {
    const QByteArray startText = qgetenv("SUANPAN_CRASH_START");
    quint64 start = 0;
    if (startText.isEmpty()) {
        std::random_device device;
        start = (quint64(device()) << 32) ^ device();
    } else {
        bool ok = false;
        start = startText.trimmed().toULongLong(&ok);
        QVERIFY2(ok, "SUANPAN_CRASH_START is not a whole number");
    }
    int kills = kDefaultKills;
    if (const QByteArray n = qgetenv("SUANPAN_CRASH_KILLS"); !n.isEmpty()) kills = n.toInt();
    qInfo("crash and restart: start value %llu, %d kills", static_cast<unsigned long long>(start),
          kills);
    const QByteArray repeat = QStringLiteral("SUANPAN_CRASH_START=%1 %2")
                                  .arg(start)
                                  .arg(QCoreApplication::applicationFilePath())
                                  .toLocal8Bit();
    std::mt19937_64 random(start);
    QTemporaryDir data;
    QVERIFY(data.isValid());

    // The states the next start may show: the last one after a command had
    // returned, then any that were about to be stored after it.
    QList<QByteArray> candidates;
    QByteArray freshState;
    int inFlight = 0, returned = 0, commands = 0, fresh = 0;
    // Start number `kill` follows kill number `kill`; the last start is checked
    // and ended.
    for (int kill = 0; kill <= kills; ++kill) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), data.path(), QString::number(random())});
        QElapsedTimer clock;
        clock.start();
        while (!child.canReadLine() && child.state() != QProcess::NotRunning &&
               clock.elapsed() < 30000) {
            child.waitForReadyRead(100);
        }
        const QByteArray first = child.readLine().trimmed();
        QVERIFY2(first.startsWith("restored "),
                 qPrintable(QStringLiteral("start %1: the child said \"%2\"; repeat with %3")
                                .arg(kill)
                                .arg(QString::fromLatin1(first), QString::fromLocal8Bit(repeat))));
        const QByteArray restored = first.mid(9);
        if (kill > 0) {
            bool matched = candidates.first() == restored;
            if (!matched && candidates.contains(restored)) {
                matched = true;
                ++inFlight;
            } else if (matched) {
                ++returned;
            }
            // A kill with no rows in the table leaves nothing to offer: the
            // restart shows the window of a first start.
            const auto noRows = [](const QByteArray& state) { return state.startsWith("0 "); };
            if (!matched && restored == freshState &&
                std::any_of(candidates.begin(), candidates.end(), noRows)) {
                matched = true;
                ++fresh;
            }
            if (!matched) {
                QFAIL(qPrintable(
                    QStringLiteral("after kill %1 the window shows %2; expected one of %3\n"
                                   "repeat with %4")
                        .arg(kill)
                        .arg(QString::fromLatin1(restored),
                             QString::fromLatin1(candidates.join(", ")),
                             QString::fromLocal8Bit(repeat))));
            }
        }
        if (kill == 0) freshState = restored;
        candidates = {restored};

        if (kill == kills) {
            child.kill();
            child.waitForFinished(10000);
            break;
        }
        const qint64 delayUs = qint64(random() % quint64(kLongestRunUs));
        QElapsedTimer run;
        run.start();
        while (run.nsecsElapsed() / 1000 < delayUs && child.state() == QProcess::Running) {
            child.waitForReadyRead(1);
        }
        QVERIFY2(child.state() == QProcess::Running, "the child ended by itself");
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        // Lines end in "\r\n" on Windows.
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray& rawLine : lines) {
            const QByteArray line = rawLine.trimmed();
            if (line.startsWith("done ")) {
                candidates = {line.mid(5)};
                ++commands;
            } else if (line.startsWith("pending ")) {
                candidates << line.mid(8);
            }
        }
    }
    qInfo(
        "crash and restart: %d kills survived, %d commands; the restart showed the state after "
        "the last command that had returned %d times, the command under way %d times, a fresh "
        "window after an empty table %d times",
        kills, commands, returned, inFlight, fresh);
}

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toULongLong());
    }
    QApplication app(argc, argv);
    CrashRestartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "crash_restart_test.moc"

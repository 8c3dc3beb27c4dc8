// Resident memory of the real window: after start-up, and after 10,000 won
// hands played through the won buttons' command with the prompt answered as
// a user would (typing the hu and pressing Enter). Prints VmRSS in KiB.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>

#include "main_window.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"

namespace {

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Answers every prompt that opens with `hu` and Enter, for as long as the
// flag is set.
void answerPrompts(const QString& hu, const bool& on) {
    QTimer::singleShot(0, qApp, [&hu, &on] {
        if (!on) return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            if (auto* edit = modal->findChild<QLineEdit*>("valueEdit")) {
                edit->setText(hu);
                QTest::keyClick(edit, Qt::Key_Return);
            }
        }
        answerPrompts(hu, on);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    suanpan::MainWindow window;
    window.onWindowCreated();
    window.show();
    QApplication::processEvents();
    std::printf("after start-up: %ld KiB\n", residentKiB());

    constexpr int kHands = 10000;
    const QString hu = QStringLiteral("12");
    bool answering = true;
    answerPrompts(hu, answering);
    for (int hand = 0; hand < kHands; ++hand) window.onSeatWon(hand % 4 + 1);
    answering = false;
    QApplication::processEvents();
    const int rows = suanpan::countRows(*window.tallyList());
    std::printf("after %d hands (%d rows): %ld KiB\n", kHands, rows, residentKiB());
    return rows == kHands ? 0 : 1;
}

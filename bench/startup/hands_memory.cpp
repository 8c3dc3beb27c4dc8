// Resident memory of the real window: after start-up, and after 10,000 won
// hands played through the won buttons' command with the prompt answered as
// a user would (typing the hu and pressing Enter). Nothing is kept on disk:
// the figures are the window's own. Prints VmRSS in KiB.
#include <QApplication>
#include <cstdio>
#include <fstream>
#include <string>

#include "modal_driver.hpp"
#include "started_window.hpp"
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

}  // namespace

int main(int argc, char** argv) {
    using namespace suanpan::testing;
    QApplication app(argc, argv);
    StartedWindow window;
    window.buildKeepingNothing();
    if (!window.start()) return 2;
    std::printf("after start-up: %ld KiB\n", residentKiB());

    constexpr int kHands = 10000;
    for (int hand = 0; hand < kHands; ++hand) {
        const ModalAnswer answer(
            [](QWidget* prompt) { answerPrompt(prompt, QStringLiteral("12")); });
        window->onSeatWon(hand % 4 + 1);
    }
    QApplication::processEvents();
    const int rows = suanpan::countRows(*window->tallyList());
    std::printf("after %d hands (%d rows): %ld KiB\n", kHands, rows, residentKiB());
    return rows == kHands ? 0 : 1;
}

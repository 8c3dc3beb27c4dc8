// Leaves an evening of ROWS won hands in FOLDER's tally file, as the program
// keeps it (a journal of ROWS entries), for the benchmarks to restore; with
// EVENINGS, that many evenings, all but the last finished, each of the
// others 20 hands:
//   stored_evening FOLDER ROWS [EVENINGS]
// The hands are played through the evening's commands and kept by the
// program's own keeper, in a folder in memory when there is one (/dev/shm),
// where making each command durable costs next to nothing; the file is then
// copied into FOLDER.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "evening/history.hpp"
#include "store/evening_keeper.hpp"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: stored_evening FOLDER ROWS [EVENINGS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rows = std::stoi(argv[2]);
    const int evenings = argc == 4 ? std::stoi(argv[3]) : 1;
    const bool inMemory = QDir(QStringLiteral("/dev/shm")).exists();
    QTemporaryDir scratch(inMemory ? QStringLiteral("/dev/shm/suanpan-XXXXXX") : QString());
    const QString work = inMemory ? scratch.path() : folder;
    for (int e = 0; e < evenings; ++e) {
        const bool last = e == evenings - 1;
        {
            suanpan::Evening evening;
            suanpan::History history(evening);
            suanpan::EveningKeeper keeper(evening, history, work);
            keeper.start();  // the last evening is finished or empty: nothing is asked
            if (!keeper.keeping()) {
                std::fprintf(stderr, "stored_evening: %s\n",
                             qPrintable(keeper.store().faultDetail()));
                return 1;
            }
            for (int r = 0; r < (last ? rows : 20); ++r) {
                auto hand = suanpan::wonHand(evening, 1 + (r + e) % 4, 9 + r % 7,
                                             evening.setting(suanpan::Setting::Step));
                if (!hand) return 1;
                history.perform(std::move(*hand));
            }
            if (!keeper.keeping()) return 1;
        }
        if (!last) {
            // Finished, as the answer 否 at the next start leaves it.
            suanpan::TallyStore store(work);
            suanpan::Evening empty;
            if (store.open() != suanpan::StoreFault::None ||
                store.startNew(empty) != suanpan::StoreFault::None) {
                return 1;
            }
        }
    }
    if (inMemory) {
        QDir().mkpath(folder);
        const QString name = suanpan::TallyStore::fileName();
        QFile::remove(QDir(folder).filePath(name));
        if (!QFile::copy(QDir(work).filePath(name), QDir(folder).filePath(name))) return 1;
    }
    return 0;
}

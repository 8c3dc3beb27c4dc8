// Leaves an evening of ROWS won hands in FOLDER's tally file, as the program
// keeps it (a journal of ROWS entries), for the benchmarks to restore:
//   stored_evening FOLDER ROWS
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: stored_evening FOLDER ROWS\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rows = std::stoi(argv[2]);
    const bool inMemory = QDir(QStringLiteral("/dev/shm")).exists();
    QTemporaryDir scratch(inMemory ? QStringLiteral("/dev/shm/suanpan-XXXXXX") : QString());
    const QString work = inMemory ? scratch.path() : folder;
    {
        suanpan::Evening evening;
        suanpan::History history(evening);
        suanpan::EveningKeeper keeper(evening, history, work);
        keeper.start();
        if (!keeper.keeping()) {
            std::fprintf(stderr, "stored_evening: %s\n", qPrintable(keeper.store().faultDetail()));
            return 1;
        }
        for (int r = 0; r < rows; ++r) {
            auto hand = suanpan::wonHand(evening, 1 + r % 4, 9 + r % 7,
                                          evening.setting(suanpan::Setting::Step));
            if (!hand) return 1;
            history.perform(std::move(*hand));
        }
        if (!keeper.keeping()) return 1;
    }
    if (inMemory) {
        QDir().mkpath(folder);
        const QString name = suanpan::TallyStore::fileName();
        QFile::remove(QDir(folder).filePath(name));
        if (!QFile::copy(QDir(work).filePath(name), QDir(folder).filePath(name))) return 1;
    }
    return 0;
}

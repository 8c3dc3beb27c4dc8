// The heap reserve, on Linux: memory taken after it is already mapped, so
// that the work which fills it meets far fewer page faults than without it.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QTest>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "memory/heap_reserve.hpp"

using namespace suanpan;

namespace {

constexpr std::size_t kBytes = 4 << 20;
constexpr std::size_t kPiece = 1000;  // about a restored row's pieces

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Takes kBytes in small pieces, writes every byte, and counts the faults.
long faultsFillingHeap(std::vector<void*>& pieces) {
    const long before = minorFaults();
    for (std::size_t taken = 0; taken < kBytes; taken += kPiece) {
        void* piece = std::malloc(kPiece);
        std::memset(piece, 1, kPiece);
        pieces.push_back(piece);
    }
    return minorFaults() - before;
}

}  // namespace

class HeapReserveTest : public QObject {
    Q_OBJECT
private slots:
    void takesTheFaultsAhead() {
        const long pageSize = sysconf(_SC_PAGESIZE);
        void* page = mmap(nullptr, std::size_t(pageSize), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(page != MAP_FAILED);
        const bool canPopulate = madvise(page, std::size_t(pageSize), 23 /* POPULATE_WRITE */) == 0;
        munmap(page, std::size_t(pageSize));
        if (!canPopulate) QSKIP("this kernel cannot map pages ahead");

        std::vector<void*> pieces;
        const long without = faultsFillingHeap(pieces);
        // Huge pages, or a heap that had the room already: nothing to compare.
        if (without < long(kBytes) / pageSize / 2) QSKIP("the heap grew without a fault per page");
        long with = 0;
        {
            const HeapReserve reserve(kBytes + kBytes / 8);
            with = faultsFillingHeap(pieces);
        }
        for (void* piece : pieces) std::free(piece);
        QVERIFY2(
            with * 10 < without,
            qPrintable(
                QStringLiteral("%1 faults with the reserve, %2 without").arg(with).arg(without)));
    }

    // A count of rows read from a damaged file may be anything.
    void takesNoMoreThanItsCap() {
        const long before = peakResidentKiB();
        { const HeapReserve reserve(std::size_t(1) << 40); }
        QVERIFY2(peakResidentKiB() - before <= 40 * 1024,
                 qPrintable(QStringLiteral("grew by %1 KiB").arg(peakResidentKiB() - before)));
    }
};

QTEST_APPLESS_MAIN(HeapReserveTest)
#include "heap_reserve_test.moc"

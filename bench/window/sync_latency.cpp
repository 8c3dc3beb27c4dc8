// How long the disk under a folder takes to make a small write durable, the
// floor under a command whose change must be on the disk before it returns:
//   sync_latency FOLDER [COUNT]        (default 3000)
// Each of COUNT rounds writes and then fdatasync()s a scratch file in
// FOLDER; the file is removed at the end. Two kinds of round, in turn:
//   overwrite  4 KiB over the same place in the file, whose size stays;
//   append     12 KiB at the end (a won hand's three pages in the log),
//              so that the file's size changes too.
// Prints the median, the 90th, 99th and 99.9th percentiles and the longest
// round of each kind, in milliseconds.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double percentile(const std::vector<double>& sorted, double p) {
    const auto at = std::size_t(p / 100 * double(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

void report(const char* kind, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-9s %zu rounds: median %.3f ms, p90 %.3f, p99 %.3f, p99.9 %.3f, max %.3f\n", kind,
                ms.size(), percentile(ms, 50), percentile(ms, 90), percentile(ms, 99),
                percentile(ms, 99.9), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: sync_latency FOLDER [COUNT]\n");
        return 2;
    }
    const int count = argc == 3 ? std::atoi(argv[2]) : 3000;
    if (count < 1) {
        std::fprintf(stderr, "sync_latency: COUNT must be at least 1\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/sync_latency.scratch";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        return 1;
    }
    std::vector<char> page(12 * 1024, 'x');
    std::vector<double> overwrite, append;
    overwrite.reserve(std::size_t(count));
    append.reserve(std::size_t(count));
    bool ok = ::pwrite(fd, page.data(), 4096, 0) == 4096 && ::fsync(fd) == 0;
    off_t end = 4096;
    for (int i = 0; ok && i < count; ++i) {
        page[0] = char(i);
        auto start = Clock::now();
        ok = ::pwrite(fd, page.data(), 4096, 0) == 4096 && ::fdatasync(fd) == 0;
        overwrite.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        ok = ok && ::pwrite(fd, page.data(), page.size(), end) == ssize_t(page.size()) &&
             ::fdatasync(fd) == 0;
        append.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        end += off_t(page.size());
    }
    ::close(fd);
    ::unlink(path.c_str());
    if (!ok) {
        std::perror("sync_latency: write or sync");
        return 1;
    }
    report("overwrite", overwrite);
    report("append", append);
    return 0;
}

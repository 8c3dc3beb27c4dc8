// The tally's folder and file on a POSIX system: the user's alone. The file
// holds a household's money; no other local user reads it, whatever the
// umask of the process that made it.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "tally_store.hpp"

namespace suanpan::store_files {

namespace {

bool ownerOnly(const QByteArray& path, mode_t mode) { return ::chmod(path.constData(), mode) == 0; }

}  // namespace

bool keepPrivate(const QString& folder, const QString& file) {
    const QByteArray dir = QFile::encodeName(folder);
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::stat(dir.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // Made with the umask taken off, or by an earlier version: put right.
    if (!ownerOnly(dir, 0700)) return false;
    // A new file is made here, so that SQLite opens it as it is and gives its
    // log and index the same mode. Files already there are put right by
    // their names alone: closing a descriptor of a file would drop the locks
    // that this process holds on it.
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool made = ::fchmod(fd, 0600) == 0;
        ::close(fd);
        if (!made) return false;
    } else if (errno != EEXIST) {
        return false;
    }
    for (const char* ending : {"", "-wal", "-shm"}) {
        const QByteArray name = path + ending;
        if (::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode)) ownerOnly(name, 0600);
    }
    return true;
}

}  // namespace suanpan::store_files

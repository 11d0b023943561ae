#include "platform/OwnerOnly.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "platform/Error.h"

namespace karvel {

void hardenProcess() {
    ::umask(077);
    // A core file would hold the master password and decrypted records.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

bool createOwnerOnlyFile(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool restrictToOwner(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    struct stat info {};
    if (::stat(file.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
    if ((info.st_mode & 077) == 0) return true;
    return ::chmod(file.constData(), info.st_mode & 0700) == 0;
}

void ensureOwnerOnlyFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (QFileInfo(clean).isDir()) return;
    const QString parent = QFileInfo(clean).path();
    const QByteArray dir = QFile::encodeName(clean);
    if (QDir().mkpath(parent) && (::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST) &&
        QFileInfo(clean).isDir())
        return;
    throw Error(QStringLiteral("Could not create the folder ") + folder);
}

}  // namespace karvel

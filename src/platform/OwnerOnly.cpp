/*
 * Keeps vault data private on POSIX. hardenProcess sets umask 077 and turns off core dumps;
 * createOwnerOnlyFile makes new files 0600 only when nothing is at the path. ensureOwnerOnlyFolder
 * opens the folder once, checks its owner and sets mode 0700 through that descriptor, then strips
 * group and other bits from this user's regular files in it.
 */
#include "platform/OwnerOnly.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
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
    // O_EXCL fails when anything exists at path, even a dangling link, so an existing file is
    // never opened.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool restrictToOwner(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    struct stat info {};
    // A missing path or one that is not a regular file counts as success; stat follows a link to
    // its target.
    if (::stat(file.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
    if ((info.st_mode & 077) == 0) return true;
    // Masking with 0700 keeps only the owner bits: 0644 becomes 0600, and setuid or sticky bits go
    // too.
    return ::chmod(file.constData(), info.st_mode & 0700) == 0;
}

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(OwnerOnly)
};

// Takes group and other bits off every regular file of this user directly in the folder open at
// folderFd; links are not followed.
void restrictFilesToOwner(int folderFd) {
    // A duplicate is needed because closedir closes the descriptor given to fdopendir, while
    // folderFd must stay open for fstatat and for the caller's close.
    const int listFd = ::dup(folderFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) ::close(listFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info {};
        // With AT_SYMLINK_NOFOLLOW a link is examined itself, never counts as a regular file and
        // is skipped. An entry that vanishes mid-listing is skipped as well.
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
            ::fchmodat(folderFd, entry->d_name, info.st_mode & 0700, 0);
    }
    ::closedir(dir);
}

}  // namespace

void ensureOwnerOnlyFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    const QByteArray dir = QFile::encodeName(clean);
    const auto openFolder = [&dir] {
        return ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    };
    int fd = openFolder();
    // Creation is tried only when the folder is missing. EEXIST covers another process making it
    // between the failed open and mkdir.
    if (fd < 0 && errno == ENOENT && QDir().mkpath(QFileInfo(clean).path()) &&
        (::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST))
        fd = openFolder();
    if (fd < 0) throw Error(Text::tr("Could not create the folder %1").arg(folder));
    // Checked and changed through one descriptor, so that what is checked is what is changed.
    struct stat info {};
    QString problem;
    if (::fstat(fd, &info) != 0) {
        problem = Text::tr("Could not read the folder %1").arg(folder);
    } else if (info.st_uid != ::geteuid()) {
        problem = Text::tr("The folder %1 belongs to another user; move it away and try again")
                      .arg(folder);
    } else if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        problem = Text::tr("Could not make the folder %1 private to its owner").arg(folder);
    } else {
        restrictFilesToOwner(fd);
    }
    ::close(fd);
    // The throw comes after close, so the descriptor is released on every path.
    if (!problem.isEmpty()) throw Error(problem);
}

bool isOwnRegularFile(const QString& path) {
    struct stat info {};
    // lstat makes a link at path fail the test, even one leading to this user's file.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid();
}

}  // namespace karvel

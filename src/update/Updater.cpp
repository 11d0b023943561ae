#include "update/Updater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "platform/Error.h"
#include "update/HttpGet.h"
#include "update/Minisign.h"

namespace karvel {

namespace {

constexpr qint64 kSignatureMaxBytes = 16 * 1024;

#ifdef Q_OS_WIN
const QString kNewProgramName = QStringLiteral("karvel.exe");
#else
const QString kNewProgramName = QStringLiteral("karvel");
#endif

}  // namespace

Updater::Updater(Settings settings, Launcher launcher, Quitter quitter)
    : settings_(std::move(settings)),
      launcher_(std::move(launcher)),
      quitter_(std::move(quitter)) {}

QString Updater::verificationFailedText() {
    return QStringLiteral(
        "The downloaded update failed verification and was deleted; nothing was changed. Reason: ");
}

QString Updater::tempFilePath() const {
    return QDir(settings_.tempFolder).filePath(QStringLiteral("karvel.dat"));
}

QString Updater::backupPath() const {
    const QFileInfo running(settings_.runningProgram);
    const QString name = running.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    return running.dir().filePath(stem + QStringLiteral(".bak"));
}

QString Updater::newProgramPath() const {
    return QFileInfo(settings_.runningProgram).dir().filePath(kNewProgramName);
}

void Updater::UpdateWindowsApp() {
    const QString temp = tempFilePath();
    if (QFile::exists(temp)) {
        QFile old(temp);
        if (!old.remove()) {
            throw Error(QStringLiteral("Failed to delete existing karvel.dat: ") +
                        old.errorString());
        }
    }
    DownloadNewVersion(settings_.programUrl, temp);
    verifyDownload(temp);
    RenameCurrentApp();

    const QString target = newProgramPath();
    if (!QFile::rename(temp, target)) {
        // Put the running program back under its own name, so that it still starts next time.
        QFile::rename(backupPath(), settings_.runningProgram);
        throw Error(QStringLiteral("Failed to rename downloaded file ") + temp +
                    QStringLiteral(" to ") + target);
    }
#ifndef Q_OS_WIN
    const QFileDevice::Permissions runnable = QFileInfo(backupPath()).permissions() |
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner;
    QFile placed(target);
    if (!placed.setPermissions(runnable)) {
        throw Error(QStringLiteral("Failed to make ") + target + QStringLiteral(" runnable: ") +
                    placed.errorString());
    }
#endif
    LaunchNewVersionAndExit(target);
}

void Updater::DownloadNewVersion(const QString& url, const QString& tempFilePath) {
    QFile file(tempFilePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw Error(QStringLiteral("Cannot create ") + tempFilePath + QStringLiteral(": ") +
                    file.errorString());
    }
    HttpGetLimits limits;
    limits.idleMs = settings_.idleTimeoutMs;
    limits.maxBytes = settings_.maxProgramBytes;
    const QString error = httpGet(
        QUrl(url), limits,
        [&file](const QByteArray& chunk) { return file.write(chunk) == chunk.size(); },
        [&file, &tempFilePath] {
            return QStringLiteral("Cannot write ") + tempFilePath + QStringLiteral(": ") +
                   file.errorString();
        });
    file.close();
    if (!error.isEmpty()) {
        // A partial download is of no use to anyone.
        file.remove();
        throw Error(error);
    }
}

void Updater::verifyDownload(const QString& tempFilePath) {
    HttpGetLimits limits;
    limits.idleMs = settings_.idleTimeoutMs;
    limits.maxBytes = kSignatureMaxBytes;
    QByteArray signature;
    const QString fetchError =
        httpGetToMemory(QUrl(settings_.programUrl + QStringLiteral(".minisig")), limits, signature);
    const QString reason = fetchError.isEmpty()
                               ? minisign::verifyFile(tempFilePath, signature, settings_.publicKey)
                               : QStringLiteral("its signature could not be fetched (") +
                                     fetchError + QLatin1Char(')');
    if (reason.isEmpty()) return;
    QFile::remove(tempFilePath);
    throw Error(verificationFailedText() + reason + QLatin1Char('.'));
}

void Updater::RenameCurrentApp() {
    const QString running = settings_.runningProgram;
    const QString backup = backupPath();
    const QString renameFailed =
        QStringLiteral("Failed to rename the running executable to karvel.bak.");
    // A program file that already ends in .bak would be deleted by its own backup step.
    if (QFileInfo(backup) == QFileInfo(running)) throw Error(renameFailed);
    if (QFile::exists(backup)) {
        QFile old(backup);
        if (!old.remove()) {
            throw Error(QStringLiteral("Failed to delete existing karvel.bak: ") +
                        old.errorString());
        }
    }
    if (!QFile::rename(running, backup)) throw Error(renameFailed);
}

void Updater::LaunchNewVersionAndExit(const QString& newVersionPath) {
    if (!launcher_ || !launcher_(newVersionPath)) {
        throw Error(QStringLiteral("Failed to start ") + newVersionPath);
    }
    if (quitter_) quitter_();
}

}  // namespace karvel

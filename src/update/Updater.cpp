#include "update/Updater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include "platform/Error.h"
#include "update/HttpGet.h"
#include "update/Minisign.h"
#include "update/VersionCheck.h"

namespace karvel {

namespace {

constexpr qint64 kSignatureMaxBytes = 16 * 1024;

#ifdef Q_OS_WIN
const QString kNewProgramName = QStringLiteral("karvel.exe");
#else
const QString kNewProgramName = QStringLiteral("karvel");
#endif

[[noreturn]] void refuse(const QString& reason) {
    throw Error(Updater::verificationFailedText() + reason + QLatin1Char('.'));
}

}  // namespace

Updater::Updater(Settings settings, Launcher launcher, Quitter quitter)
    : settings_(std::move(settings)),
      launcher_(std::move(launcher)),
      quitter_(std::move(quitter)) {}

QString Updater::verificationFailedText() {
    return QStringLiteral(
        "The downloaded update failed verification and was deleted; nothing was changed. Reason: ");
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

QString Updater::unwritablePath(const QString& runningProgram,
                                const std::function<bool(const QString&)>& canWrite) {
    const QFileInfo program(runningProgram);
    if (!canWrite(program.absoluteFilePath())) return program.absoluteFilePath();
    if (!canWrite(program.absolutePath())) return program.absolutePath();
    return {};
}

void Updater::UpdateWindowsApp() {
    if (!IsUpdateNeeded(settings_.advertisedVersion, settings_.runningVersion)) {
        throw Error(QStringLiteral("There is no update to install: the advertised version \"") +
                    settings_.advertisedVersion +
                    QStringLiteral("\" is not newer than this one (") + settings_.runningVersion +
                    QStringLiteral(")."));
    }

    // The signature comes first, so that the file is checked while it arrives.
    HttpGetLimits limits;
    limits.idleMs = settings_.idleTimeoutMs;
    limits.maxBytes = kSignatureMaxBytes;
    QByteArray signature;
    const QString fetchError =
        httpGetToMemory(QUrl(settings_.programUrl + QStringLiteral(".minisig")), limits, signature);
    if (!fetchError.isEmpty()) {
        refuse(QStringLiteral("its signature could not be fetched (") + fetchError +
               QLatin1Char(')'));
    }
    minisign::Verifier verifier(signature, settings_.publicKey);
    if (!verifier.add({})) refuse(verifier.finish());
    // Which release the publisher signed is known before its bytes are fetched.
    if (const QString problem = releaseCommentProblem(
            verifier.trustedComment(), settings_.advertisedVersion, settings_.platform);
        !problem.isEmpty()) {
        refuse(problem);
    }

    // A fresh name that nobody else can have made or opened, on the file system of the final
    // rename; removed again unless it is put in place.
    const QString folder = QFileInfo(settings_.runningProgram).absolutePath();
    QTemporaryFile download(QDir(folder).filePath(QStringLiteral(".karvel-download-XXXXXX")));
    if (!download.open()) {
        throw Error(QStringLiteral("Cannot create the download in ") + folder +
                    QStringLiteral(": ") + download.errorString());
    }
    DownloadNewVersion(settings_.programUrl, download, verifier);
    if (const QString problem = verifier.finish(); !problem.isEmpty()) refuse(problem);

#ifndef Q_OS_WIN
    const QFileDevice::Permissions runnable = QFileInfo(settings_.runningProgram).permissions() |
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner;
    if (!download.setPermissions(runnable)) {
        throw Error(QStringLiteral("Failed to make ") + download.fileName() +
                    QStringLiteral(" runnable: ") + download.errorString());
    }
#endif
    RenameCurrentApp();

    const QString target = newProgramPath();
    const QString downloaded = download.fileName();
    if (!download.rename(target)) {
        // Put the running program back under its own name, so that it still starts next time.
        QFile::rename(backupPath(), settings_.runningProgram);
        throw Error(QStringLiteral("Failed to rename downloaded file ") + downloaded +
                    QStringLiteral(" to ") + target);
    }
    download.setAutoRemove(false);
    LaunchNewVersionAndExit(target);
}

void Updater::DownloadNewVersion(const QString& url, QTemporaryFile& file,
                                 minisign::Verifier& verifier) {
    HttpGetLimits limits;
    limits.idleMs = settings_.idleTimeoutMs;
    limits.maxBytes = settings_.maxProgramBytes;
    bool refused = false;
    const QString error = httpGet(
        QUrl(url), limits,
        [&](const QByteArray& chunk) {
            refused = !verifier.add(chunk);
            return !refused && file.write(chunk) == chunk.size();
        },
        [&] {
            return refused ? QString()
                           : QStringLiteral("Cannot write ") + file.fileName() +
                                 QStringLiteral(": ") + file.errorString();
        });
    if (refused) refuse(verifier.finish());
    if (!error.isEmpty()) throw Error(error);
    if (!file.flush()) {
        throw Error(QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ") +
                    file.errorString());
    }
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

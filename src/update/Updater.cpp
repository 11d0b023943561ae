/*
 * Runs the self-update as a chain of asynchronous steps on one Updater. UpdateWindowsApp fetches
 * the signature, and signatureArrived verifies the key, the trusted comment's signature and the
 * release that comment names. DownloadNewVersion streams the program into a temporary file while
 * feeding each piece to the verifier, and programArrived finishes the check and tests the file's
 * header before install swaps the file in. fetch links each step to the next through the
 * transfer's finished signal. Every step runs inside step(), so any Error ends the update through
 * end(), which drops the verifier and the temporary file and emits finished.
 */
#include "update/Updater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>

#include "platform/Error.h"
#include "update/HttpGet.h"
#include "update/Minisign.h"
#include "update/ProgramFormat.h"
#include "update/VersionCheck.h"

namespace karvel {

namespace {

// Bounds the signature download, which is kept whole in signature_.
constexpr qint64 kSignatureMaxBytes = 16 * 1024;

#ifdef Q_OS_WIN
const QString kNewProgramName = QStringLiteral("karvel.exe");
#else
const QString kNewProgramName = QStringLiteral("karvel");
#endif

}  // namespace

Updater::Updater(Settings settings, Launcher launcher, Quitter quitter, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      launcher_(std::move(launcher)),
      quitter_(std::move(quitter)) {}

// QObject children are deleted only in ~QObject, after download_ and verifier_ are already gone;
// the transfer's sink uses both, so it has to be deleted first.
Updater::~Updater() {
    // Before the file it writes to.
    delete transfer_;
}

QString Updater::verificationFailedText() {
    return tr(
        "The downloaded update failed verification and was deleted; nothing was changed. "
        "Reason: ");
}

// For /opt/karvel/karvel.exe this gives /opt/karvel/karvel.bak; with no dot, or only a leading one
// as in .karvel, the whole name is kept and .bak is appended.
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

// The folder is checked as well because the temporary download is created there and both renames
// happen in it.
QString Updater::unwritablePath(const QString& runningProgram,
                                const std::function<bool(const QString&)>& canWrite) {
    const QFileInfo program(runningProgram);
    if (!canWrite(program.absoluteFilePath())) return program.absoluteFilePath();
    if (!canWrite(program.absolutePath())) return program.absolutePath();
    return {};
}

void Updater::refuse(const QString& reason) const {
    throw Error(verificationFailedText() + reason + QLatin1Char('.'));
}

// The bodies run from the event loop, so no exception may leave them; each one becomes finished()
// with its text.
void Updater::step(const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& e) {
        end(e.message());
    } catch (const std::exception& e) {
        // Whatever went wrong, the page must learn that the update is over.
        end(QString::fromLocal8Bit(e.what()));
    }
}

// Destroying a QTemporaryFile that still auto-removes deletes its file.
void Updater::stop() {
    // A download that was not put in place is removed with its object.
    download_.reset();
    verifier_.reset();
    running_ = false;
}

void Updater::end(const QString& error) {
    stop();
    emit finished(error);
}

void Updater::UpdateWindowsApp() {
    if (started_) return;
    started_ = true;
    running_ = true;
    // A deadlineMs of 0 or less means no bound on the whole update.
    deadline_ = settings_.deadlineMs > 0 ? QDeadlineTimer(settings_.deadlineMs)
                                         : QDeadlineTimer(QDeadlineTimer::Forever);
    step([this] {
        if (!IsUpdateNeeded(settings_.advertisedVersion, settings_.runningVersion)) {
            throw Error(tr("There is no update to install: the advertised version \"%1\" is not "
                           "newer than this one (%2).")
                            .arg(settings_.advertisedVersion, settings_.runningVersion));
        }
        // The signature comes first, so that the file is checked while it arrives.
        fetch(
            settings_.programUrl + QStringLiteral(".minisig"), kSignatureMaxBytes,
            [this](const QByteArray& chunk) {
                signature_.append(chunk);
                return true;
            },
            {}, &Updater::signatureArrived);
        // fetch only prepares the transfer; starting it is left to the caller so that further
        // connections, as in DownloadNewVersion, are made first.
        transfer_->start();
    });
}

void Updater::fetch(const QString& url, qint64 maxBytes, const HttpSink& sink,
                    const HttpSinkError& sinkError, void (Updater::*next)(const QString& error)) {
    HttpGetLimits limits;
    limits.idleMs = settings_.idleTimeoutMs;
    // What is left of the whole update's time; 0 would mean no bound at all.
    limits.totalMs =
        deadline_.isForever() ? 0 : int(std::max<qint64>(1, deadline_.remainingTime()));
    limits.maxBytes = maxBytes;
    transfer_ = new HttpTransfer(QUrl(url), limits, sink, sinkError, this);
    connect(transfer_, &HttpTransfer::finished, this, [this, next](const QString& error) {
        // Deleted later because this runs inside the transfer's own signal.
        transfer_->deleteLater();
        transfer_ = nullptr;
        // A cancel wins over the step's outcome, so its abort error is never shown as a failure.
        if (cancelling_) {
            stop();
            emit cancelled();
            return;
        }
        (this->*next)(error);
    });
}

void Updater::cancel() {
    if (!transfer_ || cancelling_) return;
    cancelling_ = true;
    // The transfer's end reports the cancel.
    transfer_->abort(tr("Cancelled"));
}

void Updater::signatureArrived(const QString& error) {
    // Capturing by reference is enough, because step runs the body before it returns.
    step([&] {
        if (!error.isEmpty()) {
            refuse(tr("its signature could not be fetched (%1)").arg(error));
        }
        verifier_ = std::make_unique<minisign::Verifier>(signature_, settings_.publicKey);
        // An empty piece makes the verifier check the key id and the trusted comment's signature
        // before any program byte exists.
        if (!verifier_->add({})) refuse(verifier_->finish());
        // Which release the publisher signed is known before its bytes are fetched.
        if (const QString problem = releaseCommentProblem(
                verifier_->trustedComment(), settings_.advertisedVersion, settings_.platform);
            !problem.isEmpty()) {
            refuse(problem);
        }

        // A fresh name that nobody else can have made or opened, on the file system of the
        // final rename; removed again unless it is put in place.
        const QString folder = QFileInfo(settings_.runningProgram).absolutePath();
        download_ = std::make_unique<QTemporaryFile>(
            QDir(folder).filePath(QStringLiteral(".karvel-download-XXXXXX")));
        if (!download_->open()) {
            throw Error(
                tr("Cannot create the download in %1: %2").arg(folder, download_->errorString()));
        }
        DownloadNewVersion(settings_.programUrl);
    });
}

void Updater::DownloadNewVersion(const QString& url) {
    refusedPiece_ = false;
    fetch(
        url, settings_.maxProgramBytes,
        [this](const QByteArray& chunk) {
            // The verifier sees each piece before it is written, so a refused piece never reaches
            // the file, and returning false stops the transfer.
            refusedPiece_ = !verifier_->add(chunk);
            return !refusedPiece_ && download_->write(chunk) == chunk.size();
        },
        [this] {
            // Gives an empty text when the verifier refused, because programArrived then reports
            // finish()'s reason instead of a write error.
            return refusedPiece_ ? QString()
                                 : tr("Cannot write %1: %2")
                                       .arg(download_->fileName(), download_->errorString());
        },
        &Updater::programArrived);
    // Connected after fetch, which created transfer_, and before start.
    connect(transfer_, &HttpTransfer::progressed, this, &Updater::downloadProgressed);
    transfer_->start();
}

void Updater::programArrived(const QString& error) {
    step([&] {
        // Checked before error, so that after a refused piece the verifier's reason is reported,
        // not the transfer's.
        if (refusedPiece_) refuse(verifier_->finish());
        if (!error.isEmpty()) throw Error(error);
        // Flushed so that the seek and read below see every byte written.
        if (!download_->flush()) {
            throw Error(
                tr("Cannot write %1: %2").arg(download_->fileName(), download_->errorString()));
        }
        if (const QString problem = verifier_->finish(); !problem.isEmpty()) refuse(problem);
        // The signature tells who published the file; whether it can run here, only the file.
        if (!download_->seek(0)) {
            throw Error(
                tr("Cannot read %1: %2").arg(download_->fileName(), download_->errorString()));
        }
        if (const QString problem = programFormatProblem(
                download_->read(kProgramHeadBytes), thisBuildProgramFormat(), settings_.platform);
            !problem.isEmpty()) {
            refuse(problem);
        }
        install();
    });
}

void Updater::install() {
#ifndef Q_OS_WIN
    // The running program's permissions are kept, with owner read, write and execute added.
    const QFileDevice::Permissions runnable = QFileInfo(settings_.runningProgram).permissions() |
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner;
    if (!download_->setPermissions(runnable)) {
        throw Error(tr("Failed to make %1 runnable: %2")
                        .arg(download_->fileName(), download_->errorString()));
    }
#endif
    RenameCurrentApp();

    const QString target = newProgramPath();
    const QString downloaded = download_->fileName();
    if (!download_->rename(target)) {
        // Put the running program back under its own name, so that it still starts next time.
        QFile::rename(backupPath(), settings_.runningProgram);
        throw Error(tr("Failed to rename downloaded file %1 to %2").arg(downloaded, target));
    }
    // Only after the rename: with auto-removal still on, destroying download_ in stop() would
    // delete the installed program.
    download_->setAutoRemove(false);
    LaunchNewVersionAndExit(target);
    // Reached only when the launcher succeeded; end({}) releases the state and reports success.
    end({});
}

void Updater::RenameCurrentApp() {
    const QString running = settings_.runningProgram;
    const QString backup = backupPath();
    const QString renameFailed = tr("Failed to rename the running executable to karvel.bak.");
    // A program file that already ends in .bak would be deleted by its own backup step.
    if (QFileInfo(backup) == QFileInfo(running)) throw Error(renameFailed);
    // QFile::rename does not overwrite an existing file, so an old backup is removed first.
    if (QFile::exists(backup)) {
        QFile old(backup);
        if (!old.remove()) {
            throw Error(tr("Failed to delete existing karvel.bak: %1").arg(old.errorString()));
        }
    }
    if (!QFile::rename(running, backup)) throw Error(renameFailed);
}

void Updater::LaunchNewVersionAndExit(const QString& newVersionPath) {
    // A missing launcher counts as a failed start; the quitter is optional.
    if (!launcher_ || !launcher_(newVersionPath)) {
        throw Error(tr("Failed to start %1").arg(newVersionPath));
    }
    if (quitter_) quitter_();
}

}  // namespace karvel

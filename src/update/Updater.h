#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "i18n/Language.h"
#include "update/HttpGet.h"
#include "update/ReleaseComment.h"

class QTemporaryFile;

namespace karvel {

namespace minisign {
class Verifier;
}

// The whole update, signature and program file together, ends after this long at the latest.
inline constexpr int kUpdateDeadlineMs = 10 * 60 * 1000;

// The replacement of the running program file by the newest published one. The downloads run in
// the event loop of the GUI thread, which goes on taking input meanwhile (the cancel button). A
// refused or cancelled download changes nothing: the new file is written under a fresh random
// name in the program's own folder, checked as it arrives, and only a file that passes every
// check is put in place.
class Updater : public QObject {
    Q_OBJECT
  public:
    struct Settings {
        QString programUrl;  // the new program file; its signature is at programUrl + ".minisig"
        QString publicKey;   // minisign public key of the publisher
        QString runningProgram;     // path of the running program file
        QString runningVersion;     // the version text of the running program
        QString advertisedVersion;  // the version that the version file names
        QString platform = releasePlatform();
        int idleTimeoutMs = 30000;
        int deadlineMs = kUpdateDeadlineMs;
        qint64 maxProgramBytes = qint64(1) << 30;
    };
    // Starts a program file as a new process; false when it could not be started.
    using Launcher = std::function<bool(const QString& program)>;
    // Ends the running program the ordinary way.
    using Quitter = std::function<void()>;

    Updater(Settings settings, Launcher launcher, Quitter quitter, QObject* parent = nullptr);
    // Ends a download still running; its file goes with it.
    ~Updater() override;

    // Starts the whole update; finished() or cancelled() tells how it ended (finished() possibly
    // before this returns). Once only.
    void UpdateWindowsApp();
    // Ends a download that is still running, as if it had never started: cancelled() follows.
    // Does nothing once the download is over (the program file is then being put in place).
    void cancel();
    // From UpdateWindowsApp() until finished() or cancelled().
    bool running() const { return running_; }

    // The steps that follow the downloads, in their order.
    void RenameCurrentApp();
    void LaunchNewVersionAndExit(const QString& newVersionPath);

    QString backupPath() const;      // the running program's path with its extension now .bak
    QString newProgramPath() const;  // karvel.exe (karvel off Windows) beside the running program

    // The running program's file or folder when this process may not change it (so it cannot
    // replace itself), otherwise an empty text.
    static QString unwritablePath(const QString& runningProgram,
                                  const std::function<bool(const QString&)>& canWrite);

    // The start of the message when the download fails one of its checks.
    static QString verificationFailedText();

  signals:
    // error is empty when the new program was put in place and started and the quitter called;
    // otherwise it is the text to show, and the running program stays where and as it was.
    void finished(const QString& error);
    // cancel() ended the update; nothing was changed.
    void cancelled();
    // How much of the program file has arrived; total is -1 while unknown.
    void downloadProgressed(qint64 received, qint64 total);

  private:
    // Runs one step; a step that throws Error ends the update with its text.
    void step(const std::function<void()>& body);
    // Prepares transfer_ for url within the update's deadline; once started, its end calls next
    // with its error.
    void fetch(const QString& url, qint64 maxBytes, const HttpSink& sink,
               const HttpSinkError& sinkError, void (Updater::*next)(const QString& error));
    void signatureArrived(const QString& error);
    void DownloadNewVersion(const QString& url);
    void programArrived(const QString& error);
    void install();
    [[noreturn]] void refuse(const QString& reason) const;
    void stop();
    void end(const QString& error);

    Settings settings_;
    Launcher launcher_;
    Quitter quitter_;
    QDeadlineTimer deadline_;
    HttpTransfer* transfer_ = nullptr;
    QByteArray signature_;
    std::unique_ptr<minisign::Verifier> verifier_;
    std::unique_ptr<QTemporaryFile> download_;
    bool refusedPiece_ = false;
    bool started_ = false;
    bool running_ = false;
    bool cancelling_ = false;
};

}  // namespace karvel

#pragma once

#include <QString>
#include <functional>

#include "update/ReleaseComment.h"

class QTemporaryFile;

namespace karvel {

namespace minisign {
class Verifier;
}

// The replacement of the running program file by the newest published one. Runs on the GUI
// thread and blocks it. A refused download changes nothing: the new file is written under a
// fresh random name in the program's own folder, checked as it arrives, and only a file that
// passes every check is put in place.
class Updater {
  public:
    struct Settings {
        QString programUrl;  // the new program file; its signature is at programUrl + ".minisig"
        QString publicKey;   // minisign public key of the publisher
        QString runningProgram;     // path of the running program file
        QString runningVersion;     // the version text of the running program
        QString advertisedVersion;  // the version that the version file names
        QString platform = releasePlatform();
        int idleTimeoutMs = 30000;
        qint64 maxProgramBytes = qint64(1) << 30;
    };
    // Starts a program file as a new process; false when it could not be started.
    using Launcher = std::function<bool(const QString& program)>;
    // Ends the running program the ordinary way.
    using Quitter = std::function<void()>;

    Updater(Settings settings, Launcher launcher, Quitter quitter);

    // The whole update. Throws Error with the text to show when a step fails; the running
    // program file then stays where and as it was, and no downloaded file is left behind.
    void UpdateWindowsApp();

    // The steps, in their order.
    void DownloadNewVersion(const QString& url, QTemporaryFile& file, minisign::Verifier& verifier);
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

  private:
    Settings settings_;
    Launcher launcher_;
    Quitter quitter_;
};

}  // namespace karvel

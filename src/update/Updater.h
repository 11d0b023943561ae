#pragma once

#include <QString>
#include <functional>

namespace karvel {

// The replacement of the running program file by the newest published one.
class Updater {
  public:
    struct Settings {
        QString programUrl;  // the new program file; its signature is at programUrl + ".minisig"
        QString tempFolder;  // where karvel.dat is downloaded
        QString publicKey;   // minisign public key of the publisher
        QString runningProgram;  // path of the running program file
        int idleTimeoutMs = 30000;
        qint64 maxProgramBytes = qint64(1) << 30;
    };
    // Starts a program file as a new process; false when it could not be started.
    using Launcher = std::function<bool(const QString& program)>;
    // Ends the running program the ordinary way.
    using Quitter = std::function<void()>;

    Updater(Settings settings, Launcher launcher, Quitter quitter);

    // The whole update. Throws Error with the text to show when a step fails; the steps before
    // the failing one stay done, except that the running program file is never left moved aside.
    void UpdateWindowsApp();

    // The steps, in their order.
    void DownloadNewVersion(const QString& url, const QString& tempFilePath);
    void verifyDownload(const QString& tempFilePath);
    void RenameCurrentApp();
    void LaunchNewVersionAndExit(const QString& newVersionPath);

    QString tempFilePath() const;
    QString backupPath() const;      // the running program's path with its extension now .bak
    QString newProgramPath() const;  // karvel.exe (karvel off Windows) beside the running program

    // The start of the message when the download fails its signature check.
    static QString verificationFailedText();

  private:
    Settings settings_;
    Launcher launcher_;
    Quitter quitter_;
};

}  // namespace karvel

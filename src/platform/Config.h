#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace karvel {

// Everything that tests need to point elsewhere, built once in main() and handed down.
struct Config {
    QString documentsFolder;  // vault, karvel.ini, backups
    QString sharedFolder;     // work files of the master-password change
    QString tempFolder;       // update download
    QString updateBaseUrl;
    QString updatePublicKey;  // minisign public key, base64
    int idleLockMs = 60000;
    // Without key or mouse input for this long the window locks (0 = never); unset: the
    // `[Security] InactivityLockMinutes` of karvel.ini.
    std::optional<int> inactivityLockMs;
    // The login's wait after the first wrong password; each further wrong one doubles it.
    int loginWaitBaseMs = 1000;
    int searchDelayMs = 1000;
    // The running program file; empty means this process's own file.
    QString programFile;
    // A build made for a package manager, which alone replaces the program file.
    bool packaged = false;
    // Whether this process may change a file or create files in a folder. Replaceable because
    // tests run as root, which may write anywhere.
    std::function<bool(const QString& path)> canWrite = &Config::systemCanWrite;

    // The operating system's answer for this process.
    static bool systemCanWrite(const QString& path);

    // The real locations of this user, from the platform's standard paths.
    static Config fromPlatform();

    QString databasePath() const;
    QString iniPath() const;
};

}  // namespace karvel

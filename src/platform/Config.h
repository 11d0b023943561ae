#pragma once

#include <QString>

namespace karvel {

// Everything that tests need to point elsewhere, built once in main() and handed down.
struct Config {
    QString documentsFolder;  // vault, karvel.ini, backups
    QString sharedFolder;     // work files of the master-password change
    QString tempFolder;       // update download
    QString updateBaseUrl;
    QString updatePublicKey;  // minisign public key, base64
    int idleLockMs = 60000;
    int searchDelayMs = 1000;

    // The real locations of this user, from the platform's standard paths.
    static Config fromPlatform();

    QString databasePath() const;
    QString iniPath() const;
};

}  // namespace karvel

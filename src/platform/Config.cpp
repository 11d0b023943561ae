/*
 * Fills a Config with this user's real folders and the build's update settings, and answers write
 * permission through the operating system. The vault and settings paths are derived from
 * documentsFolder.
 */
#include "platform/Config.h"

#include <QFileInfo>
#ifndef Q_OS_WIN
#include <unistd.h>
#include <QFile>
#endif

#include "karvel/Version.h"
#include "platform/Paths.h"

namespace karvel {

Config Config::fromPlatform() {
    Config c;
    c.documentsFolder = paths::documentsFolder();
    // The work folder of the password change starts out as the documents folder.
    c.sharedFolder = c.documentsFolder;
    c.tempFolder = paths::tempFolder();
    c.updateBaseUrl = QStringLiteral(KARVEL_UPDATE_BASE_URL);
    c.updatePublicKey = QStringLiteral(KARVEL_UPDATE_PUBLIC_KEY);
    c.packaged = KARVEL_PACKAGED;
    return c;
}

bool Config::systemCanWrite(const QString& path) {
#ifdef Q_OS_WIN
    return QFileInfo(path).isWritable();
#else
    // access() also answers for a read-only mount, which the permission bits do not show.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
#endif
}

QString Config::databasePath() const {
    return paths::databasePath(documentsFolder);
}

QString Config::iniPath() const {
    return paths::iniPath(documentsFolder);
}

}  // namespace karvel

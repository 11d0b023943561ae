/*
 * Finds the user's documents and temporary folders through QStandardPaths, and names the vault,
 * settings file and backup folder inside a given documents folder.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace karvel::paths {

QString documentsFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When the platform reports no documents location, the home folder is used, and the result is
    // then created.
    if (dir.isEmpty()) dir = QDir::homePath();
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

QString tempFolder() {
    // Unlike the documents folder, this one is not created here.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}

QString databasePath(const QString& documentsFolder) {
    return QDir(documentsFolder).filePath(QStringLiteral("karvel.db"));
}

QString iniPath(const QString& documentsFolder) {
    return QDir(documentsFolder).filePath(QStringLiteral("karvel.ini"));
}

QString backupFolder(const QString& documentsFolder) {
    return QDir(documentsFolder).filePath(QStringLiteral("karvel"));
}

}  // namespace karvel::paths

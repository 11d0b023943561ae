#pragma once

#include <QString>

namespace karvel::paths {

// The user's documents folder as the platform reports it, created when missing.
QString documentsFolder();
// The user's temporary folder.
QString tempFolder();

// File names inside a given documents folder.
QString databasePath(const QString& documentsFolder);
QString iniPath(const QString& documentsFolder);
QString backupFolder(const QString& documentsFolder);

}  // namespace karvel::paths

#pragma once

#include <QDateTime>
#include <QString>

#include "platform/LogSink.h"

namespace karvel {

class Database;

// "karvel_yyyymmddhhnnss.db" for the given local time.
QString Generate_Backup_Filename(const QDateTime& when = QDateTime::currentDateTime());

// Writes a compacted copy of the whole vault, keyed like it, to a new time-stamped owner-only file
// in folder (created 0700 when missing) and returns the file's path. Refuses a target that exists
// already and removes a partly written one. Throws Error with the engine's or the file system's
// text.
QString BackupSQLCipherDatabaseWithAPI(Database& db, const QString& folder, const LogSink& log);

// The copy itself, to a given path (same rules as above).
void backupTo(Database& db, const QString& target, const LogSink& log);

}  // namespace karvel

#pragma once

#include <QString>

#include "platform/LogSink.h"

namespace karvel {

class Database;

// Replaces every record of the vault by the records of the backup file, which is opened with
// password (the master password in force). All or nothing: on failure the records are as before,
// nothing stays attached and Error carries the reason. The settings row is not touched.
void RestoreSQLCipherDatabase(Database& db, const QString& backupFileName, const QString& password,
                              const LogSink& log);

}  // namespace karvel

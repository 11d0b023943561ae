#include "maintenance/Backup.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Error.h"
#include "store/Database.h"

namespace karvel {

QString Generate_Backup_Filename(const QDateTime& when) {
    return QStringLiteral("karvel_") + when.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".db");
}

void ensureFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Could not create the folder ") + folder);
}

void backupTo(Database& db, const QString& target, const LogSink& log) {
    logLine(log, QStringLiteral("Trying to backup to ") + target);
    // The engine only refuses a non-empty target; an existing file is never overwritten here.
    if (QFileInfo::exists(target)) throw Error(QStringLiteral("output file already exists"));
    try {
        db.exec(QStringLiteral("VACUUM INTO ") + sqlLiteral(target));
    } catch (const Error&) {
        // A half-written file would look like a good backup later on.
        QFile::remove(target);
        throw;
    }
    logLine(log, QStringLiteral("Backup completed successfully to ") + target);
}

QString BackupSQLCipherDatabaseWithAPI(Database& db, const QString& folder, const LogSink& log) {
    ensureFolder(folder);
    const QString target = QDir(folder).filePath(Generate_Backup_Filename());
    backupTo(db, target, log);
    return target;
}

}  // namespace karvel

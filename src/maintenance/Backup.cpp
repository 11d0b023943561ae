#include "maintenance/Backup.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Error.h"
#include "platform/OwnerOnly.h"
#include "store/Database.h"

namespace karvel {

QString Generate_Backup_Filename(const QDateTime& when) {
    return QStringLiteral("karvel_") + when.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".db");
}

void backupTo(Database& db, const QString& target, const LogSink& log) {
    logLine(log, QStringLiteral("Trying to backup to ") + target);
    // The engine writes into an empty file, so the copy is owner-only from its first byte; and an
    // existing file is never overwritten.
    if (!createOwnerOnlyFile(target)) {
        if (QFileInfo::exists(target)) throw Error(QStringLiteral("output file already exists"));
        throw Error(QStringLiteral("Could not create ") + target);
    }
    try {
        db.exec(QStringLiteral("VACUUM INTO ?"), {target});
    } catch (const Error&) {
        // A half-written file would look like a good backup later on.
        QFile::remove(target);
        throw;
    }
    logLine(log, QStringLiteral("Backup completed successfully to ") + target);
}

QString BackupSQLCipherDatabaseWithAPI(Database& db, const QString& folder, const LogSink& log) {
    ensureOwnerOnlyFolder(folder);
    const QString target = QDir(folder).filePath(Generate_Backup_Filename());
    backupTo(db, target, log);
    return target;
}

}  // namespace karvel

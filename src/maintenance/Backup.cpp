#include "maintenance/Backup.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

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
    // The engine only refuses a non-empty target; an existing file is never overwritten here.
    if (QFileInfo::exists(target)) throw Error(QStringLiteral("output file already exists"));
    // The copy is written under a work name (owner-only from its creation) and gets the backup's
    // name only when it is whole, so that a copy cut short (the program killed, the disk full)
    // never looks like a good backup.
    QTemporaryFile work(target + QStringLiteral(".XXXXXX.partial"));
    if (!work.open()) throw Error(work.errorString());
    work.close();
    db.exec(QStringLiteral("VACUUM INTO ?"), {work.fileName()});
    if (!work.rename(target)) throw Error(QStringLiteral("output file already exists"));
    work.setAutoRemove(false);
    logLine(log, QStringLiteral("Backup completed successfully to ") + target);
}

QString BackupSQLCipherDatabaseWithAPI(Database& db, const QString& folder, const LogSink& log) {
    ensureOwnerOnlyFolder(folder);
    const QString target = QDir(folder).filePath(Generate_Backup_Filename());
    backupTo(db, target, log);
    return target;
}

}  // namespace karvel

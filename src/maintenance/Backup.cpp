#include "maintenance/Backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "platform/Error.h"
#include "platform/OwnerOnly.h"
#include "store/Database.h"

namespace karvel {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(Backup)
};

}  // namespace

QString Generate_Backup_Filename(const QDateTime& when) {
    return QStringLiteral("karvel_") + when.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".db");
}

void backupTo(Database& db, const QString& target, const LogSink& log) {
    logLine(log, Text::tr("Trying to backup to %1").arg(target));
    // The engine only refuses a non-empty target; an existing file is never overwritten here.
    if (QFileInfo::exists(target)) throw Error(Text::tr("output file already exists"));
    // The copy is written under a work name (owner-only from its creation) and gets the backup's
    // name only when it is whole, so that a copy cut short (the program killed, the disk full)
    // never looks like a good backup.
    QTemporaryFile work(target + QStringLiteral(".XXXXXX.partial"));
    if (!work.open()) throw Error(work.errorString());
    work.close();
    db.exec(QStringLiteral("VACUUM INTO ?"), {work.fileName()});
    if (!work.rename(target)) throw Error(Text::tr("output file already exists"));
    work.setAutoRemove(false);
    logLine(log, Text::tr("Backup completed successfully to %1").arg(target));
}

QString BackupSQLCipherDatabaseWithAPI(Database& db, const QString& folder, const LogSink& log) {
    ensureOwnerOnlyFolder(folder);
    const QString target = QDir(folder).filePath(Generate_Backup_Filename());
    backupTo(db, target, log);
    return target;
}

}  // namespace karvel

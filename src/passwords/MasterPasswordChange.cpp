#include "passwords/MasterPasswordChange.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "passwords/PasswordGenerator.h"
#include "passwords/PasswordStrength.h"
#include "platform/Error.h"
#include "platform/OwnerOnly.h"
#include "store/Database.h"
#include "store/Schema.h"

namespace karvel {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(PasswordChange)
};

// Sixteen digits and lower-case letters from the secure source, for the work files' names.
QString workFileToken() {
    return GenerateRandomPassword(16, false, true, true, false);
}

// A database file with the companions SQLite may leave beside it.
void removeDatabaseFiles(const std::function<bool(const QString&)>& remove, const QString& path) {
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (QFile::exists(path + suffix)) remove(path + suffix);
    }
}

const QString kTmp = QStringLiteral("tmp_");
const QString kOld = QStringLiteral("old_");
// "tmp_" or "old_", the 16-character token and "_": what comes before the vault's file name.
constexpr qsizetype kWorkPrefixLength = 4 + 16 + 1;

// Holds the work folder (an advisory lock on the folder itself) so that a recovery in another
// process never moves or removes the files of a change that is still running.
class WorkFolderLock {
  public:
    explicit WorkFolderLock(const QString& folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~WorkFolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    WorkFolderLock(const WorkFolderLock&) = delete;
    WorkFolderLock& operator=(const WorkFolderLock&) = delete;
    bool held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
};

bool isWorkToken(QStringView token) {
    for (const QChar c : token) {
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) &&
            !(c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return false;
    }
    return token.size() == 16;
}

QString quotedName(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The tables that other parts of the program keep in the vault (known sync servers, this
// vault's sync identity and paired computers, and whatever comes later) belong to the vault, not
// to its key: the new file gets each of them, made from the statement that made it. The search
// index is left out: it is made again from the records.
QStringList copyOtherTableShapes(Database& current, const QString& tmpPath,
                                 const QString& newPassword) {
    const ResultSet tables = current.query(QStringLiteral(
        "SELECT name, sql FROM main.sqlite_master WHERE type = 'table' AND sql IS NOT NULL "
        "AND name NOT IN ('vault', 'settings') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name NOT LIKE 'vault\\_%' ESCAPE '\\' AND sql NOT LIKE 'CREATE VIRTUAL%' "
        "ORDER BY name"));
    QStringList names;
    if (tables.rows.isEmpty()) return names;
    Database temp;
    temp.setConnection(tmpPath, newPassword);
    temp.open();
    for (int row = 0; row < tables.rows.size(); ++row) {
        temp.exec(tables.value(row, QStringLiteral("sql")).toString());
        names.append(tables.value(row, QStringLiteral("name")).toString());
    }
    // Opening turned the write-ahead log on; the copy writes each page once without it.
    temp.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    return names;
}

}  // namespace

QString passwordWorkFile(const QString& workFolder, const QString& kind, const QString& vaultPath) {
    return QDir(workFolder)
        .filePath(kind + workFileToken() + QLatin1Char('_') + QFileInfo(vaultPath).fileName());
}

QStringList passwordWorkFiles(const QString& workFolder, const QString& kind,
                              const QString& vaultPath) {
    const QString vaultName = QFileInfo(vaultPath).fileName();
    QStringList names = {vaultName};
    if (kind == kTmp) {
        for (const char* journal : {"-journal", "-wal", "-shm"})
            names.append(vaultName + QLatin1String(journal));
    }
    const QDir dir(workFolder);
    QStringList found;
    // Newest first: the most recent parked file is the vault as it was last used.
    for (const QString& entry : dir.entryList(
             {kind + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System, QDir::Time)) {
        if (entry.size() > kWorkPrefixLength && entry.startsWith(kind) &&
            entry.at(kWorkPrefixLength - 1) == QLatin1Char('_') &&
            isWorkToken(QStringView(entry).mid(kind.size(), 16)) &&
            names.contains(entry.mid(kWorkPrefixLength)))
            found.append(dir.filePath(entry));
    }
    return found;
}

QStringList recoverInterruptedPasswordChange(const QString& vaultPath, const QString& workFolder) {
    QStringList done;
    if (!QFileInfo(workFolder).isDir()) return done;
    // A folder that another user can write could hold a file planted to take the vault's place.
    ensureOwnerOnlyFolder(workFolder);
    const WorkFolderLock lock(workFolder);
    if (!lock.held()) return done;
    if (!QFileInfo::exists(vaultPath)) {
        QStringList parked = passwordWorkFiles(workFolder, kOld, vaultPath);
        // Only a file this user wrote goes back, never a link to somewhere else.
        parked.removeIf([](const QString& path) { return !isOwnRegularFile(path); });
        if (!parked.isEmpty()) {
            if (!QFile::rename(parked.first(), vaultPath))
                throw Error(
                    Text::tr("Could not move %1 back to %2").arg(parked.first(), vaultPath));
            done.append(Text::tr("Previous vault file moved back to %1").arg(vaultPath));
        }
    }
    for (const QString& tmp : passwordWorkFiles(workFolder, kTmp, vaultPath)) {
        if (QFile::remove(tmp)) done.append(Text::tr("Removed %1").arg(tmp));
    }
    return done;
}

QStringList discardParkedVaultFiles(Database& db, const QString& workFolder) {
    QStringList removed;
    const QString vaultPath = db.path();
    if (passwordWorkFiles(workFolder, kOld, vaultPath).isEmpty()) return removed;
    const WorkFolderLock lock(workFolder);
    if (!lock.held()) return removed;
    // Only a vault that reads with the key in force makes its earlier copies unneeded.
    db.query(QStringLiteral("SELECT count(*) FROM vault"));
    for (const QString& parked : passwordWorkFiles(workFolder, kOld, vaultPath)) {
        if (QFile::remove(parked)) removed.append(parked);
    }
    return removed;
}

QString passwordChangeProblem(const QString& current, const QString& newPassword,
                              const QString& confirmation, const QString& globalPassword) {
    if (current != globalPassword) return Text::tr("The current password is incorrect");
    if (!CheckPasswordComplexity(newPassword, 8, 3, true, true, true, true)) {
        return Text::tr(
            "The password must meet the following security requirements:\r\nat least 8 "
            "characters and 3 of the following conditions: uppercase, lowercase, numbers and "
            "symbols");
    }
    if (newPassword != confirmation) return Text::tr("The new passwords do not match");
    return {};
}

QString passwordWorkFolder(const QString& sharedFolder) {
    return QDir(sharedFolder).filePath(QStringLiteral("karvel"));
}

PasswordChangeOutcome ChangeDatabasePassword_2DB(Database& db, const QString& workFolder,
                                                 const QString& oldPassword,
                                                 const QString& newPassword, const LogSink& log,
                                                 const PasswordChangeSeams& seams) {
    const auto move = seams.moveFile ? seams.moveFile : [](const QString& from, const QString& to) {
        return QFile::rename(from, to);
    };
    const auto remove = seams.removeFile ? seams.removeFile
                                         : [](const QString& path) { return QFile::remove(path); };
    const auto checkpoint = [&seams](PasswordChangeStep step) {
        if (seams.checkpoint) seams.checkpoint(step);
    };

    PasswordChangeOutcome outcome;
    const QString vaultPath = db.path();
    // No other thread may reopen the vault while its file is moved.
    Database::Session session = db.session();
    session.close();

    if (!QFile::exists(vaultPath)) {
        outcome.error = Text::tr("No vault at %1").arg(vaultPath);
        return outcome;
    }
    try {
        ensureOwnerOnlyFolder(workFolder);
    } catch (const Error& e) {
        outcome.error = e.message();
        return outcome;
    }
    const WorkFolderLock lock(workFolder);
    if (!lock.held()) {
        outcome.error = Text::tr("Another password change is running in %1").arg(workFolder);
        return outcome;
    }
    const QString tmpPath = passwordWorkFile(workFolder, kTmp, vaultPath);
    const QString oldPath = passwordWorkFile(workFolder, kOld, vaultPath);
    if (QFile::exists(tmpPath) && !remove(tmpPath)) {
        outcome.error = Text::tr("Could not remove %1").arg(tmpPath);
        return outcome;
    }
    // A journal of another program's connection would be applied to the new file once it sits at
    // the vault path, and it is keyed by the old password.
    if (QFile::exists(vaultPath + QStringLiteral("-wal"))) {
        outcome.error = Text::tr("The vault is open in another program: %1").arg(vaultPath);
        return outcome;
    }

    bool parked = false;
    bool placed = false;
    try {
        checkpoint(PasswordChangeStep::CreateTemp);
        logLine(log, Text::tr("Creating temp database"));
        logLine(log, tmpPath);
        {
            Database temp;
            temp.setConnection(tmpPath, newPassword);
            temp.open();
            logLine(log, Text::tr("temp database opened"));
            for (const QString& sql : {Get_Create_Settings_SQL(), Get_Insert_Settings_SQL(),
                                       Get_Create_Vault_SQL(), Get_Create_Index_SQL()}) {
                temp.exec(sql);
            }
            // Until it is proven at the vault path the new file needs no write-ahead log: the
            // copy then writes every page once instead of twice. Opening it there turns the log on.
            temp.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
            logLine(log, Text::tr("temp database created"));
        }

        checkpoint(PasswordChangeStep::CopyRecords);
        qint64 copied = 0;
        {
            Database current;
            current.setConnection(vaultPath, oldPassword);
            current.open();
            logLine(log, Text::tr("MainDBConnection opened"));
            const QStringList others = copyOtherTableShapes(current, tmpPath, newPassword);
            logLine(log, Text::tr("Attaching database"));
            // File name and key are bound values: the password never becomes SQL text.
            current.exec(QStringLiteral("ATTACH DATABASE ?1 AS temp_db KEY ?2;"),
                         {tmpPath, newPassword});
            logLine(log, QStringLiteral("ATTACH DATABASE ") + sqlLiteral(tmpPath) +
                             QStringLiteral(" AS temp_db;"));
            logLine(log, Text::tr("Inserting into temp"));
            copied =
                current.exec(QStringLiteral("INSERT INTO temp_db.vault SELECT * FROM main.vault;"));
            // The sync server address and the intro switch belong to the vault, not to its key.
            current.exec(QStringLiteral(
                "INSERT OR REPLACE INTO temp_db.settings (line, server, do_not_show_again_1) "
                "SELECT line, server, do_not_show_again_1 FROM main.settings;"));
            for (const QString& table : others) {
                current.exec(QStringLiteral("INSERT INTO temp_db.%1 SELECT * FROM main.%1;")
                                 .arg(quotedName(table)));
            }
            logLine(log, Text::tr("Insert done"));
            logLine(log, Text::tr("Detaching temp"));
            current.exec(QStringLiteral("DETACH DATABASE temp_db;"));
            logLine(log, Text::tr("Detach done"));
        }

        checkpoint(PasswordChangeStep::ParkOld);
        if (!move(vaultPath, oldPath))
            throw Error(Text::tr("Could not move %1 to %2").arg(vaultPath, oldPath));
        parked = true;

        checkpoint(PasswordChangeStep::PlaceNew);
        if (!move(tmpPath, vaultPath))
            throw Error(Text::tr("Could not move %1 to %2").arg(tmpPath, vaultPath));
        placed = true;

        checkpoint(PasswordChangeStep::ProveNew);
        {
            Database proof;
            proof.setConnection(vaultPath, newPassword);
            proof.open();
            const ResultSet count = proof.query(QStringLiteral("SELECT count(*) FROM vault"));
            if (count.rows.value(0).value(0).toLongLong() != copied)
                throw Error(Text::tr("the new file does not hold every record"));
        }
    } catch (const Error& e) {
        outcome.error = e.message();
        // Back to the old file at the vault path, keyed by the password still in force.
        if (placed) {
            if (move(vaultPath, tmpPath) || remove(vaultPath)) {
                placed = false;
            } else {
                outcome.error += Text::tr("; the previous vault file is kept at %1").arg(oldPath);
                return outcome;
            }
        }
        if (parked) {
            bool back = move(oldPath, vaultPath);
            if (!back && QFile::copy(oldPath, vaultPath)) {
                remove(oldPath);
                back = true;
            }
            if (back) {
                parked = false;
                logLine(log, Text::tr("Previous vault file moved back to %1").arg(vaultPath));
            } else {
                outcome.error += Text::tr("; the records are kept in %1, move that file to %2")
                                     .arg(oldPath, vaultPath);
                return outcome;
            }
        }
        removeDatabaseFiles(remove, tmpPath);
        return outcome;
    }

    outcome.ok = true;
    try {
        checkpoint(PasswordChangeStep::RemoveOld);
        if (QFile::exists(oldPath) && !remove(oldPath)) throw Error(Text::tr("not removed"));
    } catch (const Error& e) {
        // The change itself went through; only the old copy, keyed by the old password, is left.
        outcome.warning = Text::tr("The previous vault file could not be removed: %1 (%2)")
                              .arg(oldPath, e.message());
    }
    return outcome;
}

}  // namespace karvel

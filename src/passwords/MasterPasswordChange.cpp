#include "passwords/MasterPasswordChange.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "passwords/PasswordGenerator.h"
#include "passwords/PasswordStrength.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "store/Schema.h"

namespace karvel {

namespace {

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

}  // namespace

QString passwordChangeProblem(const QString& current, const QString& newPassword,
                              const QString& confirmation, const QString& globalPassword) {
    if (current != globalPassword) return QStringLiteral("A palavra passe atual está incorreta");
    if (!CheckPasswordComplexity(newPassword, 8, 3, true, true, true, true)) {
        return QStringLiteral(
                   "A palavra chave tem que obedecer aos seguintes requisitos de segurança:") +
               QStringLiteral("\r\n") +
               QStringLiteral(
                   "mínimo de 8 posições e 3 das seguintes condições: maiúsculas, "
                   "minúsculas, numeros e symbolos");
    }
    if (newPassword != confirmation) return QStringLiteral("As novas palavras passe não coincidem");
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
        outcome.error = QStringLiteral("No vault at ") + vaultPath;
        return outcome;
    }
    if (!QDir().mkpath(workFolder)) {
        outcome.error = QStringLiteral("Could not create the folder ") + workFolder;
        return outcome;
    }
    const QString tmpPath =
        QDir(workFolder).filePath(QStringLiteral("tmp_") + workFileToken() + QStringLiteral(".db"));
    const QString oldPath =
        QDir(workFolder).filePath(QStringLiteral("old_") + workFileToken() + QStringLiteral(".db"));
    if (QFile::exists(tmpPath) && !remove(tmpPath)) {
        outcome.error = QStringLiteral("Could not remove ") + tmpPath;
        return outcome;
    }
    // A journal of another program's connection would be applied to the new file once it sits at
    // the vault path, and it is keyed by the old password.
    if (QFile::exists(vaultPath + QStringLiteral("-wal"))) {
        outcome.error = QStringLiteral("The vault is open in another program: ") + vaultPath;
        return outcome;
    }

    bool parked = false;
    bool placed = false;
    try {
        checkpoint(PasswordChangeStep::CreateTemp);
        logLine(log, QStringLiteral("Creating temp database"));
        logLine(log, tmpPath);
        {
            Database temp;
            temp.setConnection(tmpPath, newPassword);
            temp.open();
            logLine(log, QStringLiteral("temp database opened"));
            for (const QString& sql : {Get_Create_Settings_SQL(), Get_Insert_Settings_SQL(),
                                       Get_Create_Vault_SQL(), Get_Create_Index_SQL()}) {
                temp.exec(sql);
            }
            // Until it is proven at the vault path the new file needs no write-ahead log: the
            // copy then writes every page once instead of twice. Opening it there turns the log on.
            temp.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
            logLine(log, QStringLiteral("temp database created"));
        }

        checkpoint(PasswordChangeStep::CopyRecords);
        qint64 copied = 0;
        {
            Database current;
            current.setConnection(vaultPath, oldPassword);
            current.open();
            logLine(log, QStringLiteral("MainDBConnection opened"));
            logLine(log, QStringLiteral("Attaching database"));
            const QString attach = QStringLiteral("ATTACH DATABASE ") + sqlLiteral(tmpPath) +
                                   QStringLiteral(" AS temp_db");
            current.exec(attach + QStringLiteral(" KEY ") + sqlLiteral(newPassword) +
                         QStringLiteral(";"));
            logLine(log, attach + QStringLiteral(";"));
            logLine(log, QStringLiteral("Inserting into temp"));
            copied =
                current.exec(QStringLiteral("INSERT INTO temp_db.vault SELECT * FROM main.vault;"));
            // The sync server address and the intro switch belong to the vault, not to its key.
            current.exec(QStringLiteral(
                "INSERT OR REPLACE INTO temp_db.settings (line, server, do_not_show_again_1) "
                "SELECT line, server, do_not_show_again_1 FROM main.settings;"));
            logLine(log, QStringLiteral("Insert done"));
            logLine(log, QStringLiteral("Detaching temp"));
            current.exec(QStringLiteral("DETACH DATABASE temp_db;"));
            logLine(log, QStringLiteral("Detach done"));
        }

        checkpoint(PasswordChangeStep::ParkOld);
        if (!move(vaultPath, oldPath))
            throw Error(QStringLiteral("Could not move ") + vaultPath + QStringLiteral(" to ") +
                        oldPath);
        parked = true;

        checkpoint(PasswordChangeStep::PlaceNew);
        if (!move(tmpPath, vaultPath))
            throw Error(QStringLiteral("Could not move ") + tmpPath + QStringLiteral(" to ") +
                        vaultPath);
        placed = true;

        checkpoint(PasswordChangeStep::ProveNew);
        {
            Database proof;
            proof.setConnection(vaultPath, newPassword);
            proof.open();
            const ResultSet count = proof.query(QStringLiteral("SELECT count(*) FROM vault"));
            if (count.rows.value(0).value(0).toLongLong() != copied)
                throw Error(QStringLiteral("the new file does not hold every record"));
        }
    } catch (const Error& e) {
        outcome.error = e.message();
        // Back to the old file at the vault path, keyed by the password still in force.
        if (placed) {
            if (move(vaultPath, tmpPath) || remove(vaultPath)) {
                placed = false;
            } else {
                outcome.error += QStringLiteral("; the previous vault file is kept at ") + oldPath;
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
                logLine(log, QStringLiteral("Previous vault file moved back to ") + vaultPath);
            } else {
                outcome.error += QStringLiteral("; the records are kept in ") + oldPath +
                                 QStringLiteral(", move that file to ") + vaultPath;
                return outcome;
            }
        }
        removeDatabaseFiles(remove, tmpPath);
        return outcome;
    }

    outcome.ok = true;
    try {
        checkpoint(PasswordChangeStep::RemoveOld);
        if (QFile::exists(oldPath) && !remove(oldPath)) throw Error(QStringLiteral("not removed"));
    } catch (const Error& e) {
        // The change itself went through; only the old copy, keyed by the old password, is left.
        outcome.warning = QStringLiteral("The previous vault file could not be removed: ") +
                          oldPath + QStringLiteral(" (") + e.message() + QStringLiteral(")");
    }
    return outcome;
}

}  // namespace karvel

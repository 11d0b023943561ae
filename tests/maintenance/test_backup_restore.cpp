// Backups keyed like the vault, restores that are all or nothing, and the purge.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "i18n/Interface.h"
#include "maintenance/Backup.h"
#include "maintenance/Purge.h"
#include "maintenance/Restore.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Quotes, accents and blanks: every place where a path goes into SQL as a literal.
const QString kAwkwardFolder = QStringLiteral("Cópia d'o \"Zé\" %1 x");

// Collects every line a LogSink reports so a test can compare the whole log at once; the sink
// captures this, so the Logged value must outlive every call made through the sink.
struct Logged {
    QStringList lines;
    // The level is ignored: only the text and order of the lines are checked.
    LogSink sink() {
        return [this](const QString& line, LogLevel) { lines.append(line); };
    }
};

// A database file under kPassword whose vault table is built by createSql (none when empty).
QString foreignDatabase(const QString& path, const QString& password, const QString& createSql) {
    Database other;
    other.setConnection(path, password);
    other.open();
    // The settings table is always created, so a file with no vault table still opens as a valid
    // encrypted database and the restore fails only when it looks for the vault.
    other.exec(Get_Create_Settings_SQL());
    // An empty createSql gives the "novault" case: a database whose only table is settings.
    if (!createSql.isEmpty()) other.exec(createSql);
    other.close();
    return path;
}

}  // namespace

// Each test builds its own TestVault and Database, so no test sees rows, backups or attached
// schemas left by another.
class TestBackupRestore : public QObject {
    Q_OBJECT

  private slots:
    // The debug log's lines and the errors are pinned in English.
    void initTestCase() { installLanguage(LangEN); }
    void backupFileName() {
        const QDateTime when(QDate(2024, 10, 8), QTime(15, 30, 5));
        // The name is karvel_ followed by yyyyMMddhhmmss: 2024-10-08 15:30:05 becomes
        // 20241008153005, with zero-padded month, day and second.
        QCOMPARE(Generate_Backup_Filename(when), QStringLiteral("karvel_20241008153005.db"));
    }

    void backupIsKeyedLikeTheVault() {
        TestVault vault;
        Database db;
        vault.create(db);
        addRecord(db, QStringLiteral("{A}"), QStringLiteral("alpha"));
        addRecord(db, QStringLiteral("{B}"), QStringLiteral("beta"), true);
        db.exec(QStringLiteral("UPDATE settings SET server = '10.0.0.7', do_not_show_again_1 = 1"));

        // kAwkwardFolder is used without arg() here, so the literal %1 and the quotes and accents
        // all end up in the target folder's path.
        const QString folder =
            QDir(vault.documents()).filePath(kAwkwardFolder + QStringLiteral("/karvel"));
        Logged log;
        // The returned path lies directly inside folder, and its file name matches karvel_ plus
        // fourteen digits.
        const QString path = BackupSQLCipherDatabaseWithAPI(db, folder, log.sink());
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^karvel_\\d{14}\\.db$"))
                     .match(QFileInfo(path).fileName())
                     .hasMatch(),
                 qPrintable(path));
        // A successful backup logs exactly two lines, the attempt and the success, both ending in
        // the full path.
        QCOMPARE(log.lines,
                 QStringList({QStringLiteral("Trying to backup to ") + path,
                              QStringLiteral("Backup completed successfully to ") + path}));

        int code = -1;
        // The backup is read back by an external sqlcipher shell, not through Database, so the
        // check shows the file is a standard SQLCipher database under kPassword.
        const QString out = sqlcipherShell(
            path, kPassword,
            QStringLiteral("SELECT group_concat(guid || ':' || deleted, ' ') FROM vault;\n"
                           "SELECT server, do_not_show_again_1 FROM settings;"),
            &code);
        QCOMPARE(code, 0);
        // The output starts with an ok line, then the vault as guid:deleted pairs, which shows the
        // soft-deleted {B} is copied too, then the settings row with the server and flag set
        // above.
        QCOMPARE(out, QStringLiteral("ok\n{A}:0 {B}:1\n10.0.0.7|1\n"));
        // Under any other password the same file cannot be read at all.
        QVERIFY(sqlcipherShell(path, QStringLiteral("Other!Pass1"),
                               QStringLiteral("SELECT count(*) FROM vault;"))
                    .contains(QStringLiteral("file is not a database")));

        // Two backups within one second get the same name: the second is refused, the first kept.
        const QByteArray first = readFile(path);
        // backupTo with an existing path must throw rather than replace the file.
        try {
            backupTo(db, path, LogSink());
            QFAIL("overwrote a backup");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("output file already exists"));
        }
        // The refused second backup leaves the first file byte for byte as it was.
        QCOMPARE(readFile(path), first);
    }

    // The key reaches the engine as bound bytes: quotes of both kinds and a NUL belong to it.
    void awkwardPasswordsBackUpAndRestore_data() {
        QTest::addColumn<QString>("password");
        // Unbalanced single quotes, a DETACH and a comment marker would break out of a key pasted
        // into SQL text.
        QTest::newRow("single quotes") << QStringLiteral("Ab1 ''; DETACH backup_db; --'");
        QTest::newRow("double quotes") << QStringLiteral("Ab1\"x\"\\");
        // The NUL makes this key longer than its C-string prefix, so a key cut at the first NUL
        // would be the wrong key.
        QTest::newRow("NUL inside") << (QStringLiteral("Ab1'x") + QChar(0) + QStringLiteral("y"));
    }

    void awkwardPasswordsBackUpAndRestore() {
        QFETCH(QString, password);
        TestVault vault;
        Database db;
        // The vault itself is created under the awkward password, so the backup has to be keyed
        // with that exact password to open.
        vault.create(db, password);
        addRecord(db, QStringLiteral("{A}"), QStringLiteral("alpha"));
        const QList<Row> atBackup = vaultRows(db);
        // arg(2) gives this test its own folder name, still with quotes and accents.
        const QString path = BackupSQLCipherDatabaseWithAPI(
            db, QDir(vault.documents()).filePath(kAwkwardFolder.arg(2)), LogSink());
        {
            // The backup is opened on its own connection with the full password and must hold the
            // same rows as the vault had.
            Database copy;
            copy.setConnection(path, password);
            QCOMPARE(vaultRows(copy), atBackup);
        }
        addRecord(db, QStringLiteral("{B}"), QStringLiteral("added after"));
        // Restoring drops {B}, which was added after the backup, and brings the vault back to the
        // snapshot.
        RestoreSQLCipherDatabase(db, path, password, LogSink());
        QCOMPARE(vaultRows(db), atBackup);
        // The backup schema attached during the restore is detached again.
        QVERIFY(attachedSchemas(db).isEmpty());
        if (password.contains(QChar(0))) {
            // The part before the NUL is another key, which the backup refuses.
            QVERIFY_THROWS_EXCEPTION(
                Error, RestoreSQLCipherDatabase(db, path, password.left(password.indexOf(QChar(0))),
                                                LogSink()));
            // The refused restore leaves the vault unchanged.
            QCOMPARE(vaultRows(db), atBackup);
        }
    }

    void backupFailureLeavesNoFile() {
        TestVault vault;
        Database db;
        vault.create(db);
        // The folder missing does not exist, and backupTo is given a full file path.
        const QString target = QDir(vault.home()).filePath(QStringLiteral("missing/karvel_x.db"));
        // The parent folder is not created, so the backup throws.
        QVERIFY_THROWS_EXCEPTION(Error, backupTo(db, target, LogSink()));
        // A backup that fails leaves no partial file behind.
        QVERIFY(!QFile::exists(target));
    }

    void restoreBringsBackExactlyTheBackup() {
        TestVault vault;
        Database db;
        vault.create(db);
        addRecord(db, QStringLiteral("{A}"), QStringLiteral("alpha"));
        // {B} is already deleted at backup time, so the later purge removes it; the restore must
        // bring it back with deleted still set.
        addRecord(db, QStringLiteral("{B}"), QStringLiteral("purged later"), true);
        addRecord(db, QStringLiteral("{C}"), QStringLiteral("soft-deleted later"));
        const QList<Row> atBackup = vaultRows(db);
        const QString path = BackupSQLCipherDatabaseWithAPI(
            db, QDir(vault.documents()).filePath(kAwkwardFolder.arg(1)), LogSink());

        // Exactly one row, {B}, is purged.
        QCOMPARE(PurgeDeleted(db), 1);
        // {C} is soft-deleted after the backup; the restore must bring it back with deleted
        // cleared.
        db.exec(QStringLiteral("UPDATE vault SET deleted = 1 WHERE guid = '{C}'"));
        addRecord(db, QStringLiteral("{D}"), QStringLiteral("added after"));
        // The settings are changed after the backup to show that the restore leaves them alone.
        db.exec(QStringLiteral("UPDATE settings SET server = 'kept'"));

        Logged log;
        RestoreSQLCipherDatabase(db, path, kPassword, log.sink());
        QCOMPARE(vaultRows(db), atBackup);
        // The server value changed after the backup is kept, and the flag keeps its default 0:
        // only the vault table is restored.
        QCOMPARE(settingsRow(db), QStringLiteral("kept|0"));
        // Steps are logged in this order: attach, open a transaction, empty main.vault, copy,
        // commit, detach. "detattach db" is the text the restore logs.
        QCOMPARE(log.lines,
                 QStringList({"Opening db", "attach db", "begin transaction", "delete main.vault",
                              "insert into", "commit", "detattach db"}));
        // The restore leaves nothing attached.
        QVERIFY(attachedSchemas(db).isEmpty());
    }

    // A backup of another vault file under the same password has its own salt; it restores too.
    void restoreOpensAnyBackupUnderThePasswordInForce() {
        // Both vaults are created with the default password, kPassword, but are separate files.
        TestVault vault;
        Database db;
        vault.create(db);
        addRecord(db, QStringLiteral("{MINE}"), QStringLiteral("mine"));

        TestVault other;
        Database otherDb;
        other.create(otherDb);
        addRecord(otherDb, QStringLiteral("{THEIRS}"), QStringLiteral("theirs"));
        const QList<Row> theirs = vaultRows(otherDb);
        // The backup is taken from the other vault only.
        const QString path = BackupSQLCipherDatabaseWithAPI(otherDb, other.documents(), LogSink());

        // The backup is restored into the first vault, whose own row {MINE} is replaced by
        // {THEIRS}.
        RestoreSQLCipherDatabase(db, path, kPassword, LogSink());
        QCOMPARE(vaultRows(db), theirs);
    }

    void failedRestoreChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // The second column is a substring of the error message, not the whole message.
        QTest::newRow("not a database") << "text"
                                        << "file is not a database";
        // SQLite reads an empty file as an empty database, so the attach succeeds and the failure
        // comes only when the backup's vault table is looked up.
        QTest::newRow("empty file") << "empty"
                                    << "no such table: backup_db.vault";
        QTest::newRow("backup under another password") << "password"
                                                       << "file is not a database";
        QTest::newRow("no vault table") << "novault"
                                        << "no such table: backup_db.vault";
        QTest::newRow("fewer columns") << "fewer"
                                       << "other columns";
        QTest::newRow("same count, other names") << "renamed"
                                                 << "other columns";
        // Both a path with no file and a directory fail before any attach, with the same reason.
        QTest::newRow("missing file") << "missing"
                                      << "file not found";
        QTest::newRow("a folder") << "folder"
                                  << "file not found";
    }

    // Each kind prepares a bad file in its own folder, the restore must throw with the expected
    // reason, and afterwards the vault, the attached schemas and the transaction state must be as
    // they were.
    void failedRestoreChangesNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestVault vault;
        Database db;
        vault.create(db);
        addRecord(db, QStringLiteral("{A}"), QStringLiteral("alpha"));
        addRecord(db, QStringLiteral("{B}"), QStringLiteral("beta"), true);
        const QList<Row> before = vaultRows(db);

        const QString folder = QDir(vault.documents()).filePath(kAwkwardFolder.arg(kind));
        // arg(kind) gives each data row its own folder, whose name still has the quotes and
        // accents.
        QVERIFY(QDir().mkpath(folder));
        // The apostrophe in the file name also puts a quote into the path used for the attach.
        QString path = QDir(folder).filePath(QStringLiteral("it's.db"));
        // As many columns as the vault table, under other names.
        QStringList columns;
        for (int i = 1; i <= db.query(QStringLiteral("PRAGMA table_info(vault)")).rows.size(); ++i)
            columns.append(QStringLiteral("c%1 TEXT").arg(i));
        const QString renamed = QStringLiteral("CREATE TABLE vault (") +
                                columns.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (kind == QLatin1String("text")) {
            writeFile(path, "category,type,description\nnot,a,database\n");
        } else if (kind == QLatin1String("empty")) {
            writeFile(path, QByteArray());
        } else if (kind == QLatin1String("password")) {
            TestVault other;
            Database otherDb;
            other.create(otherDb, QStringLiteral("Other!Pass1"));
            addRecord(otherDb, QStringLiteral("{X}"), QStringLiteral("x"));
            // This is a real backup, but under Other!Pass1, so under kPassword it reads as not a
            // database.
            backupTo(otherDb, path, LogSink());
        } else if (kind == QLatin1String("novault")) {
            // Only a settings table, no vault.
            foreignDatabase(path, kPassword, {});
        } else if (kind == QLatin1String("fewer")) {
            // Two columns hold a row, so the restore must refuse on the column check, not on an
            // empty table.
            foreignDatabase(path, kPassword,
                            QStringLiteral("CREATE TABLE vault (guid TEXT, description TEXT)"));
            Database fewer;
            fewer.setConnection(path, kPassword);
            fewer.exec(QStringLiteral("INSERT INTO vault VALUES ('{Z}', 'z')"));
        } else if (kind == QLatin1String("renamed")) {
            foreignDatabase(path, kPassword, renamed);
            Database other;
            other.setConnection(path, kPassword);
            // The row fills only c1 and c4; with the column count equal to the vault's, the
            // restore must still refuse because the names differ.
            other.exec(QStringLiteral("INSERT INTO vault (c1, c4) VALUES ('{R}', 'misplaced')"));
        } else if (kind == QLatin1String("folder")) {
            // The path is a directory, not a file.
            path = folder;
        }

        try {
            RestoreSQLCipherDatabase(db, path, kPassword, LogSink());
            QFAIL("restored");
        } catch (const Error& e) {
            // Any Error is accepted if its message contains the expected reason; the full message
            // is printed when it doesn't.
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        QCOMPARE(vaultRows(db), before);
        // No backup schema is left attached after the failure.
        QVERIFY(attachedSchemas(db).isEmpty());
        // No transaction was left open, and a good backup restores afterwards.
        db.exec(QStringLiteral("BEGIN"));
        // BEGIN would fail if the failed restore had left a transaction open, so this BEGIN and
        // ROLLBACK pair checks for one.
        db.exec(QStringLiteral("ROLLBACK"));
        // A good backup is taken after the failure, so it holds the same rows as before.
        const QString good = BackupSQLCipherDatabaseWithAPI(db, vault.documents(), LogSink());
        // The vault is emptied so that the restore alone has to bring the rows back.
        db.exec(QStringLiteral("DELETE FROM vault"));
        RestoreSQLCipherDatabase(db, good, kPassword, LogSink());
        QCOMPARE(vaultRows(db), before);
    }

    // Purging deletes rows whose deleted flag is set and leaves every other row as it was.
    void purgeRemovesExactlyTheDeleted() {
        TestVault vault;
        Database db;
        vault.create(db);
        addRecord(db, QStringLiteral("{A}"), QStringLiteral("kept"));
        addRecord(db, QStringLiteral("{B}"), QStringLiteral("gone"), true);
        addRecord(db, QStringLiteral("{C}"), QStringLiteral("gone too"), true);
        // vaultRows is in guid order, so first() is {A}, the only row not deleted.
        const Row kept = vaultRows(db).first();
        // The return value is the number of rows removed, here {B} and {C}.
        QCOMPARE(PurgeDeleted(db), 2);
        QCOMPARE(vaultRows(db), QList<Row>{kept});
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication-based main, so no display is needed.
QTEST_GUILESS_MAIN(TestBackupRestore)
#include "test_backup_restore.moc"

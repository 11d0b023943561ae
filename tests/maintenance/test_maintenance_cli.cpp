// The maintenance commands of karvel-cli, run as the real executable.
#include <QDir>
#include <QFile>
#include <QTest>

#include "i18n/Language.h"
#include "store/Database.h"
#include "tests/cli/CliRunner.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// What one run of the tool gave: its exit code (-1 until filled in), its standard output and its
// standard error.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// A vault with one live and one deleted record, and a runner for the tool on it.
struct CliVault {
    // Declared before path so that the vault exists when path is initialised from it.
    TestVault vault;
    QString path = vault.databasePath();

    // The third argument marks {B} as deleted; the connection is closed so the separate tool
    // process can open the file.
    CliVault() {
        Database db;
        vault.create(db);
        addRecord(db, QStringLiteral("{A}"), QStringLiteral("alpha"));
        addRecord(db, QStringLiteral("{B}"), QStringLiteral("beta"), true);
        db.close();
    }

    // Every run names the vault and reads the password from standard input; the lines given are
    // joined, each ended by \n, as UTF-8. The first line is the password, and for passwd the next
    // two are the new password and its confirmation.
    Run run(const QStringList& args, const QStringList& stdinLines) const {
        QByteArray input;
        for (const QString& line : stdinLines) input += (line + QLatin1Char('\n')).toUtf8();
        const CliResult r = runCli(
            vault,
            QStringList{QStringLiteral("--vault"), path, QStringLiteral("--password-stdin")} + args,
            input);
        return {r.exitCode, r.out, r.err};
    }

    // Counts all vault rows, deleted ones included, through the sqlcipher shell; a correct key
    // gives "ok\n" and then the count on its own line.
    QString count(const QString& password) const {
        return sqlcipherShell(path, password, QStringLiteral("SELECT count(*) FROM vault;"));
    }
};

}  // namespace

class TestMaintenanceCli : public QObject {
    Q_OBJECT

  private slots:
    // Every command answers --help with exit code 0 and a usage text naming itself, even with no
    // password on standard input.
    void everyCommandHasHelp() {
        CliVault v;
        for (const char* command : {"import", "export", "backup", "restore", "passwd", "purge"}) {
            const Run r = v.run({QLatin1String(command), QStringLiteral("--help")}, {});
            QCOMPARE(r.code, 0);
            QVERIFY2(r.out.startsWith(QStringLiteral("usage: karvel-cli")), command);
            QVERIFY2(r.out.contains(QLatin1String(command)), command);
        }
        // Exit code 2 means the command line was wrong: here a missing file, an extra argument and
        // an unknown option.
        QCOMPARE(v.run({QStringLiteral("import")}, {kPassword}).code, 2);
        QCOMPARE(v.run({QStringLiteral("purge"), QStringLiteral("extra")}, {kPassword}).code, 2);
        QCOMPARE(v.run({QStringLiteral("backup"), QStringLiteral("--bogus")}, {kPassword}).code, 2);
    }

    // The count at the end is 5: the two records of the fixture vault, two from the KeePassXC
    // export and one from the forced Chrome import, while the refused file adds none.
    void importTakesOtherManagersExports() {
        CliVault v;
        // Labels follow the stored language.
        SaveLanguage(v.vault.iniPath(), QStringLiteral("EN"));
        const QString fixtures = QStringLiteral(KARVEL_FIXTURES);
        Run r = v.run({QStringLiteral("import"), fixtures + QStringLiteral("/keepassxc.csv")},
                      {kPassword});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("Records added: 2 (KeePassXC CSV)\n"));
        QCOMPARE(sqlcipherShell(v.path, kPassword,
                                QStringLiteral("SELECT field1_label, field2_label FROM vault "
                                               "WHERE description = 'Webmail';")),
                 QStringLiteral("ok\nUsername:|Password:\n"));

        const QString csv = QDir(v.vault.home()).filePath(QStringLiteral("rows.csv"));
        writeFile(csv, "site,https://s.example/,eve,pw,note\n");
        r = v.run(
            {QStringLiteral("import"), QStringLiteral("--format"), QStringLiteral("chrome"), csv},
            {kPassword});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("Records added: 1 (Chrome/Chromium CSV)\n"));

        // An unknown format key is a command-line error, and the message lists the accepted keys.
        r = v.run(
            {QStringLiteral("import"), QStringLiteral("--format"), QStringLiteral("lastpass"), csv},
            {kPassword});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("karvel, keepassxc, bitwarden, chrome, firefox")),
                 qPrintable(r.err));

        // The header has five names and the row three fields, so the whole file is refused with
        // exit code 1.
        writeFile(csv, "name,url,username,password,note\nsite,https://s.example/,eve\n");
        r = v.run({QStringLiteral("import"), csv}, {kPassword});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QStringLiteral("Import failed: Error importing CSV: line 2: 3 fields "
                                       "where the header has 5\n"));
        QCOMPARE(v.count(kPassword), QStringLiteral("ok\n5\n"));
    }

    // The file name holds an apostrophe and a space. Only the live record is exported, so
    // importing the file back gives 3 rows; the purge then removes the one deleted record, leaving
    // 2.
    void exportImportPurge() {
        CliVault v;
        // The import's error is pinned in English.
        SaveLanguage(v.vault.iniPath(), QStringLiteral("EN"));
        const QString csv = QDir(v.vault.home()).filePath(QStringLiteral("it's out.csv"));
        Run r = v.run({QStringLiteral("export"), csv}, {kPassword});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("Records exported: 1 to ") + csv + QLatin1Char('\n'));

        QCOMPARE(r.err, QString());  // no progress line when standard error is no terminal

        r = v.run({QStringLiteral("import"), csv}, {kPassword});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("Records added: 1 (Karvel CSV)\n"));
        QCOMPARE(r.err, QString());
        QCOMPARE(v.count(kPassword), QStringLiteral("ok\n3\n"));

        // Twelve fields, one holding a byte that is not valid UTF-8.
        writeFile(csv, "a,b,\xE7,d,,,,,,,,\n");
        r = v.run({QStringLiteral("import"), csv}, {kPassword});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith(
                     QStringLiteral("Import failed: Error importing CSV: the file is not UTF-8")),
                 qPrintable(r.err));

        r = v.run({QStringLiteral("purge")}, {kPassword});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("Records purged: 1\n"));
        QCOMPARE(v.count(kPassword), QStringLiteral("ok\n2\n"));

        // The wrong password makes the run fail with exit code 1.
        r = v.run({QStringLiteral("purge")}, {QStringLiteral("Wrong!Pass1")});
        QCOMPARE(r.code, 1);
    }

    // Standard output stays what scripts read; what the import left out goes to standard error.
    void importNamesWhatItLeftOut() {
        // The first line has exactly 12 fields, the second 3, the third is blank and yields no
        // record, and the fourth has 13 because of the comma in its notes.
        CliVault v;
        const QString csv = QDir(v.vault.home()).filePath(QStringLiteral("rows.csv"));
        writeFile(csv,
                  "c,t,whole,,,,,,,,,\n"
                  "c,t,short\n"
                  "\n"
                  "c,t,long,,,,,,,,,notes, with a comma\n");
        const Run r = v.run({QStringLiteral("import"), csv}, {kPassword});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("Records added: 2 (Karvel CSV)\n"));
        // No language is saved for this vault, so standard error is in Portuguese while standard
        // output keeps the English wording.
        QCOMPARE(r.err, QStringLiteral("Linhas ignoradas (menos de 12 campos): 1 (linha 2)\n"
                                       "Linhas cortadas nos 12 primeiros campos (mais de 12): 1 "
                                       "(linha 4)\n"));
    }

    // The export for the import keeps every value as it is; the copy for viewing makes the values
    // that a spreadsheet would run show as text.
    void spreadsheetSafeCopy() {
        // The vault is emptied and one record is written whose values begin with =, +, -, @, a tab
        // and a line break, next to "a=b" and " =x", whose first characters are other than those.
        CliVault v;
        {
            Database db;
            db.setConnection(v.path, kPassword);
            db.exec(QStringLiteral("DELETE FROM vault"));
            db.exec(
                QStringLiteral("INSERT INTO vault (guid, category, type, description, "
                               "field1_label, field1_value, field2_label, field2_value, "
                               "field3_label, notes) VALUES ('{F}', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("+1"), QStringLiteral("-1"),
                 QStringLiteral("@SUM(1)"), QStringLiteral("\tx"), QStringLiteral("\r\nx"),
                 QStringLiteral("a=b"), QStringLiteral(" =x"), QStringLiteral("notes")});
        }
        const QString plain = QDir(v.vault.home()).filePath(QStringLiteral("plain.csv"));
        const QString safe = QDir(v.vault.home()).filePath(QStringLiteral("safe.csv"));
        QCOMPARE(v.run({QStringLiteral("export"), plain}, {kPassword}).code, 0);
        Run r = v.run({QStringLiteral("export"), QStringLiteral("--spreadsheet-safe"), safe},
                      {kPassword});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("Records exported: 1 to ") + safe + QLatin1Char('\n'));
        // The plain export has a byte-order mark, 12 fields ending in \r\n, and quotes only the
        // field with a line break. The spreadsheet-safe copy prefixes ' to each value starting
        // with =, +, -, @, a tab or a line end, putting it inside the quotes where there are any,
        // and leaves "a=b" and " =x" alone.
        QCOMPARE(readFile(plain),
                 QByteArray("\xEF\xBB\xBF=cmd|' /C calc'!A0,+1,-1,@SUM(1),\tx,\"\r\nx\",a=b, =x,,,,"
                            "notes\r\n"));
        QCOMPARE(readFile(safe), QByteArray("\xEF\xBB\xBF'=cmd|' /C calc'!A0,'+1,'-1,'@SUM(1),'\tx,"
                                            "\"'\r\nx\",a=b, =x,,,,notes\r\n"));

        // simplified() joins the wrapped lines of the help text so each phrase can be found whole.
        r = v.run({QStringLiteral("export"), QStringLiteral("--help")}, {});
        QCOMPARE(r.code, 0);
        for (const char* said : {"not safe to open in a", "--spreadsheet-safe", "not for import"})
            QVERIFY2(r.out.simplified().contains(QLatin1String(said)), said);
    }

    void backupAndRestore() {
        CliVault v;
        // The restore's messages are pinned in English.
        SaveLanguage(v.vault.iniPath(), QStringLiteral("EN"));
        // The folder name holds an accented letter, an apostrophe and double quotes.
        const QString dir = QDir(v.vault.home()).filePath(QStringLiteral("Cópias 'de' \"x\""));
        Run r = v.run({QStringLiteral("backup"), QStringLiteral("--dir"), dir}, {kPassword});
        QCOMPARE(r.code, 0);
        // The backup prints only its own path, and that file holds both records.
        const QString backup = r.out.trimmed();
        QCOMPARE(QFileInfo(backup).absolutePath(), dir);
        QCOMPARE(sqlcipherShell(backup, kPassword, QStringLiteral("SELECT count(*) FROM vault;")),
                 QStringLiteral("ok\n2\n"));

        // Without --dir the backup goes to the karvel folder under the documents folder.
        r = v.run({QStringLiteral("backup")}, {kPassword});
        QCOMPARE(r.code, 0);
        QCOMPARE(QFileInfo(r.out.trimmed()).absolutePath(),
                 QDir(v.vault.documents()).filePath(QStringLiteral("karvel")));

        // The purge leaves 1 row and the restore brings back the 2 the backup holds.
        r = v.run({QStringLiteral("purge")}, {kPassword});
        QCOMPARE(v.count(kPassword), QStringLiteral("ok\n1\n"));
        r = v.run({QStringLiteral("restore"), backup}, {kPassword});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("Database restored successfully from ") + backup +
                            QLatin1Char('\n'));
        QCOMPARE(v.count(kPassword), QStringLiteral("ok\n2\n"));

        // A file that is not a backup is refused with exit code 1.
        r = v.run({QStringLiteral("restore"), v.vault.iniPath()}, {kPassword});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("Restore failed: ")), qPrintable(r.err));
    }

    // Standard input carries the current password, then the new one, then its confirmation; the
    // messages are in Portuguese because no language is saved.
    void passwd() {
        CliVault v;
        const QString next = QStringLiteral("N0vo'Segredo");
        Run r = v.run({QStringLiteral("passwd")}, {kPassword, next, next + QStringLiteral("x")});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QStringLiteral("As novas palavras passe não coincidem\n"));
        r = v.run({QStringLiteral("passwd")},
                  {kPassword, QStringLiteral("weakweak"), QStringLiteral("weakweak")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.startsWith(QStringLiteral("A palavra chave tem que obedecer")));

        r = v.run({QStringLiteral("passwd")}, {kPassword, next, next});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("Palavra passe alterada com sucesso\n"));
        QCOMPARE(v.count(next), QStringLiteral("ok\n2\n"));
        // After the change the old password no longer opens the file, and no tmp_ or old_ work
        // files are left in the karvel folder.
        QVERIFY(v.count(kPassword).contains(QStringLiteral("file is not a database")));
        QVERIFY(QDir(QDir(v.vault.documents()).filePath(QStringLiteral("karvel")))
                    .entryList({QStringLiteral("tmp_*"), QStringLiteral("old_*")})
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMaintenanceCli)
#include "test_maintenance_cli.moc"

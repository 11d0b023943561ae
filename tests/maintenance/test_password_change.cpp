// The change of the master password: the checks, the change, and a sound vault after a failure at
// any step.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "i18n/Interface.h"
#include "passwords/MasterPasswordChange.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::test;

// Registers the step enum with Qt's meta-type system so QTest::addColumn and QFETCH can carry it
// as test data.
Q_DECLARE_METATYPE(karvel::PasswordChangeStep)

namespace {

// Holds a single quote, a double quote and a space, so every change in these tests uses a key that
// naive SQL quoting would break; the log test also checks that its "N3w" prefix never shows up in
// the log.
const QString kNewPassword = QStringLiteral("N3w'P\"ass x");

// Lists only regular files whose names begin with tmp_ or old_, for any vault in the folder; an
// empty list means a change left no work files behind.
QStringList workFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("tmp_*"), QStringLiteral("old_*")}, QDir::Files);
}

// Returns the permission bits, including setuid, setgid and sticky, or -1 when stat fails; a file
// made 0600 gives 384, which callers print in octal as "600".
int modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return int(info.st_mode & 07777);
}

// The states a change cut off at some moment leaves behind, built from copies of the vault.
enum class CutOff { WhileCopying, AfterParking, AfterPlacing, AfterParkingTwice };

}  // namespace

// Registered so recoveryAfterACutOff_data can use CutOff as a column type.
Q_DECLARE_METATYPE(CutOff)

class TestPasswordChange : public QObject {
    Q_OBJECT

    TestVault* home_ = nullptr;
    // The folder name has a non-ASCII letter and both kinds of quote, so the vault path tests
    // quoting and encoding as well.
    QString documents_;
    // Parent of the work folder; unusableWorkFolderFails puts a plain file at this path so the
    // folder cannot be made.
    QString shared_;
    QString vaultPath_;
    // Derived from shared_ in init but not created there; the change and recoveryAfterACutOff make
    // it.
    QString workFolder_;
    // The single connection under test; a successful change leaves it closed.
    Database db_;
    // Rows snapshot taken after init's inserts; each test compares the vault's rows with it under
    // whichever password should open the file.
    QList<Row> before_;

    // Opens a throw-away connection on the vault file and lists its rows.
    QList<Row> rowsWith(const QString& password) {
        // Uses a separate connection so the check does not depend on db_'s state, and closes it
        // before returning so nothing holds the file open for the next step.
        Database check;
        check.setConnection(vaultPath_, password);
        QList<Row> rows = vaultRows(check);
        check.close();
        return rows;
    }

  private slots:
    // Runs before each test function: makes a fresh vault with three records, the second one
    // soft-deleted, and non-default settings, then snapshots its rows.
    void init() {
        home_ = new TestVault;
        documents_ = QDir(home_->documents()).filePath(QStringLiteral("Mês d'\"Ana\" x"));
        shared_ = QDir(home_->home()).filePath(QStringLiteral("Públic 'shared' \"docs\""));
        vaultPath_ = QDir(documents_).filePath(QStringLiteral("karvel.db"));
        workFolder_ = passwordWorkFolder(shared_);
        QVERIFY(QDir().mkpath(documents_));
        QVERIFY(CreateDatabase(db_, vaultPath_, kPassword, QStringLiteral("wrong"), LogSink()).ok);
        addRecord(db_, QStringLiteral("{A}"), QStringLiteral("alpha"));
        addRecord(db_, QStringLiteral("{B}"), QStringLiteral("soft-deleted"), true);
        addRecord(db_, QStringLiteral("{C}"), QStringLiteral("ação"));
        db_.exec(
            QStringLiteral("UPDATE settings SET server = '192.168.1.9', do_not_show_again_1 = 1"));
        before_ = vaultRows(db_);
    }

    // Runs after each test: puts Portuguese back because some tests switch to English, and closes
    // db_ before the home folder is deleted.
    void cleanup() {
        installLanguage(LangPT);
        db_.close();
        delete home_;
        home_ = nullptr;
    }

    // Each row gives the current, new and confirming passwords and the expected message; an empty
    // message means the input is accepted.
    void checks_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        const QString rule = QStringLiteral(
            "A palavra chave tem que obedecer aos seguintes requisitos de segurança:\r\nmínimo de "
            "8 "
            "posições e 3 das seguintes condições: maiúsculas, minúsculas, numeros e symbolos");
        QTest::newRow("wrong current") << "str0ng!pass"
                                       << "Good!Pass1"
                                       << "Good!Pass1"
                                       << "A palavra passe atual está incorreta";
        // Seven characters fails the eight-character minimum even though all four categories are
        // present.
        QTest::newRow("seven characters") << kPassword << "Ab1!xyz"
                                          << "Ab1!xyz" << rule;
        // Ten characters but only lowercase and digits, two categories where the rule needs three.
        QTest::newRow("two categories") << kPassword << "abcdefgh12"
                                        << "abcdefgh12" << rule;
        QTest::newRow("confirmation differs") << kPassword << "Good!Pass1"
                                              << "Good!Pass2"
                                              << "As novas palavras passe não coincidem";
        QTest::newRow("fine") << kPassword << "Good!Pass1"
                              << "Good!Pass1"
                              << "";
        // Reusing the current password passes every check.
        QTest::newRow("same as current is fine") << kPassword << kPassword << kPassword << "";
    }

    void checks() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        // kPassword is passed as the stored password that the "current" field is checked against.
        QCOMPARE(passwordChangeProblem(current, next, confirmation, kPassword), message);
    }

    void changeKeysTheVaultWithTheNewPasswordOnly() {
        // The debug log's lines are pinned in English.
        installLanguage(LangEN);
        QStringList log;
        const PasswordChangeOutcome outcome =
            ChangeDatabasePassword_2DB(db_, workFolder_, kPassword, kNewPassword,
                                       [&log](const QString& line, LogLevel) { log.append(line); });
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QVERIFY(outcome.warning.isEmpty());
        // After a successful change db_ is closed.
        QVERIFY(!db_.isOpen());

        int code = -1;
        const QString out = sqlcipherShell(
            vaultPath_, kNewPassword,
            QStringLiteral("SELECT group_concat(guid || ':' || deleted, ' ') FROM vault;\n"
                           "SELECT server, do_not_show_again_1 FROM settings;"),
            &code);
        QCOMPARE(code, 0);
        // Expected output: guid:deleted pairs joined by spaces, with {B} still flagged 1, then the
        // settings row with its fields joined by '|'.
        QCOMPARE(out, QStringLiteral("ok\n{A}:0 {B}:1 {C}:0\n192.168.1.9|1\n"));
        // The old key must no longer open the file.
        QVERIFY(sqlcipherShell(vaultPath_, kPassword, QStringLiteral("SELECT count(*) FROM vault;"))
                    .contains(QStringLiteral("file is not a database")));
        QCOMPARE(rowsWith(kNewPassword), before_);
        // The work folder stays as a directory, but holds no tmp_ or old_ files.
        QVERIFY(workFiles(workFolder_).isEmpty());
        QVERIFY(QFileInfo(workFolder_).isDir());

        // Exactly eleven lines, and the second is the temporary file's path.
        QCOMPARE(log.size(), 11);
        const QString tmpPath = log.at(1);
        QVERIFY(tmpPath.startsWith(workFolder_ + QStringLiteral("/tmp_")));
        QVERIFY(QFileInfo(tmpPath).fileName().contains(
            QRegularExpression(QStringLiteral("^tmp_[0-9a-z]{16}_karvel\\.db$"))));
        QString literal = tmpPath;
        // The ATTACH line carries the path as an SQL literal with every single quote doubled; the
        // work folder sits under shared_, whose name "Públic 'shared' \"docs\"" contains two
        // single quotes, so the logged text differs from the raw path.
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        QCOMPARE(log, QStringList(
                          {"Creating temp database", tmpPath, "temp database opened",
                           "temp database created", "MainDBConnection opened", "Attaching database",
                           "ATTACH DATABASE '" + literal + "' AS temp_db;", "Inserting into temp",
                           "Insert done", "Detaching temp", "Detach done"}));
        // No part of the new password may reach the log.
        QVERIFY(!log.join(QLatin1Char('\n')).contains(QStringLiteral("N3w")));
    }

    // Tables kept beside the records (known servers, the sync identity, paired computers) move
    // to the new file with their rows and their constraints; the search index is made again.
    void changeKeepsTheVaultsOtherTables() {
        db_.exec(QStringLiteral("CREATE TABLE sync_servers (address TEXT PRIMARY KEY)"));
        db_.exec(QStringLiteral("INSERT INTO sync_servers VALUES ('127.0.0.9')"));
        // The table name is written as "odd ""name""", so the real name is odd "name"; copying it
        // needs proper identifier quoting.
        db_.exec(
            QStringLiteral("CREATE TABLE \"odd \"\"name\"\"\" (line INTEGER PRIMARY KEY "
                           "CHECK (line = 1), pem TEXT)"));
        db_.exec(QStringLiteral("INSERT INTO \"odd \"\"name\"\"\" VALUES (1, 'x')"));
        const PasswordChangeOutcome outcome =
            ChangeDatabasePassword_2DB(db_, workFolder_, kPassword, kNewPassword, LogSink());
        QVERIFY2(outcome.ok, qPrintable(outcome.error));

        int code = -1;
        const QString out =
            sqlcipherShell(vaultPath_, kNewPassword,
                           QStringLiteral("SELECT address FROM sync_servers;\n"
                                          "SELECT line || pem FROM \"odd \"\"name\"\"\";\n"
                                          "INSERT INTO \"odd \"\"name\"\"\" VALUES (2, 'y');\n"),
                           &code);
        // Shows the address row and the "1x" row from line || pem made it into the new file.
        QVERIFY2(out.startsWith(QStringLiteral("ok\n127.0.0.9\n1x\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("CHECK constraint failed")), qPrintable(out));
        QCOMPARE(rowsWith(kNewPassword), before_);
    }

    // Whatever step fails, the vault path holds a file that the old password opens, with every
    // record, and no work file stays behind.
    void failureKeepsTheOldVault_data() {
        QTest::addColumn<PasswordChangeStep>("step");
        // When true, the move that would put the parked file back at the vault path fails as well.
        QTest::addColumn<bool>("recoveryMoveFails");
        QTest::newRow("creating the new file") << PasswordChangeStep::CreateTemp << false;
        QTest::newRow("copying the records") << PasswordChangeStep::CopyRecords << false;
        QTest::newRow("parking the old file") << PasswordChangeStep::ParkOld << false;
        QTest::newRow("moving the new file into place") << PasswordChangeStep::PlaceNew << false;
        QTest::newRow("moving into place, then moving back too")
            << PasswordChangeStep::PlaceNew << true;
        QTest::newRow("proving the new file") << PasswordChangeStep::ProveNew << false;
        QTest::newRow("proving, then moving back too") << PasswordChangeStep::ProveNew << true;
    }

    void failureKeepsTheOldVault() {
        QFETCH(PasswordChangeStep, step);
        QFETCH(bool, recoveryMoveFails);
        PasswordChangeSeams seams;
        // Throws at the chosen step, except for ParkOld and PlaceNew, whose failures come from
        // moveFile returning false instead.
        seams.checkpoint = [step](PasswordChangeStep at) {
            if (at == step && step != PasswordChangeStep::ParkOld &&
                step != PasswordChangeStep::PlaceNew)
                throw Error(QStringLiteral("injected failure"));
        };
        // Copies the path so the [=] lambda captures the string value itself.
        const QString vaultPath = vaultPath_;
        seams.moveFile = [=](const QString& from, const QString& to) {
            // Classifies each move by direction and prefix: vault to old_ is parking, tmp_ to
            // vault is placing, old_ to vault is moving back.
            const bool parking = from == vaultPath && QFileInfo(to).fileName().startsWith("old_");
            const bool placing = to == vaultPath && QFileInfo(from).fileName().startsWith("tmp_");
            const bool back = to == vaultPath && QFileInfo(from).fileName().startsWith("old_");
            if ((parking && step == PasswordChangeStep::ParkOld) ||
                (placing && step == PasswordChangeStep::PlaceNew) || (back && recoveryMoveFails))
                return false;
            // Every move that is not made to fail is a real rename.
            return QFile::rename(from, to);
        };
        const PasswordChangeOutcome outcome =
            ChangeDatabasePassword_2DB(db_, workFolder_, kPassword, kNewPassword, LogSink(), seams);
        QVERIFY(!outcome.ok);
        QVERIFY(!outcome.error.isEmpty());
        // Holds for every row, including the ones where moving back also fails: the old password
        // still opens the vault path with every row.
        QCOMPARE(rowsWith(kPassword), before_);
        QVERIFY(workFiles(workFolder_).isEmpty());
        // The one connection opens again by itself with the settings in force.
        QCOMPARE(vaultRows(db_), before_);
        // Settings come back as "server|flag", the same values init wrote.
        QCOMPARE(settingsRow(db_), QStringLiteral("192.168.1.9|1"));
    }

    void wrongOldPasswordFailsBeforeAnyMove() {
        const PasswordChangeOutcome outcome = ChangeDatabasePassword_2DB(
            db_, workFolder_, QStringLiteral("Not!ThePass1"), kNewPassword, LogSink());
        QVERIFY(!outcome.ok);
        // The error is the engine's own text, passed through unchanged.
        QCOMPARE(outcome.error, QStringLiteral("file is not a database"));
        QCOMPARE(rowsWith(kPassword), before_);
        QVERIFY(workFiles(workFolder_).isEmpty());
    }

    void unusableWorkFolderFails() {
        // A plain file at shared_ blocks creation of the work folder beneath it.
        writeFile(shared_, "a file where the folder should be");
        const PasswordChangeOutcome outcome =
            ChangeDatabasePassword_2DB(db_, workFolder_, kPassword, kNewPassword, LogSink());
        QVERIFY(!outcome.ok);
        // The expected text is Portuguese, since cleanup restores that language after each test.
        QVERIFY2(outcome.error.startsWith(QStringLiteral("Não foi possível criar a pasta ")),
                 qPrintable(outcome.error));
        QCOMPARE(rowsWith(kPassword), before_);
    }

    // Removing the parked file is the last step: the change stands and says what was left.
    void oldFileThatCannotBeRemovedIsReported() {
        PasswordChangeSeams seams;
        // Refuses only to remove old_ files; every other removal really happens.
        seams.removeFile = [](const QString& path) {
            return QFileInfo(path).fileName().startsWith(QStringLiteral("old_"))
                       ? false
                       : QFile::remove(path);
        };
        const PasswordChangeOutcome outcome =
            ChangeDatabasePassword_2DB(db_, workFolder_, kPassword, kNewPassword, LogSink(), seams);
        QVERIFY(outcome.ok);
        QCOMPARE(rowsWith(kNewPassword), before_);
        const QStringList left = workFiles(workFolder_);
        // Exactly one file remains, the parked old vault, and the warning names it.
        QCOMPARE(left.size(), 1);
        QVERIFY(outcome.warning.contains(left.first()));
    }

    // The work files hold the records: owner-only at every step, whatever the umask.
    void workFilesAreOwnerOnlyAtEveryStep() {
        // Under umask 022 a file created with default modes would be 0644, so this shows the code
        // sets modes itself.
        const mode_t saved = ::umask(022);
        QStringList seen;
        PasswordChangeSeams seams;
        seams.checkpoint = [&](PasswordChangeStep) {
            for (const QString& name : workFiles(workFolder_)) {
                const QString path = QDir(workFolder_).filePath(name);
                // Records each work file's mode in octal at every checkpoint, so 0600 reads "600".
                seen.append(name + QStringLiteral(" %1").arg(modeOf(path), 0, 8));
            }
        };
        const PasswordChangeOutcome outcome =
            ChangeDatabasePassword_2DB(db_, workFolder_, kPassword, kNewPassword, LogSink(), seams);
        ::umask(saved);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // The work folder itself must be owner-only.
        QCOMPARE(modeOf(workFolder_), 0700);
        QVERIFY(seen.size() >= 4);  // the new file at four steps, the parked one at two
        for (const QString& entry : seen)
            QVERIFY2(entry.endsWith(QStringLiteral(" 600")), qPrintable(entry));
        // The vault that ends up in place is owner-only too.
        QCOMPARE(modeOf(vaultPath_), 0600);
    }

    // The key goes to the engine as bytes: quotes of both kinds and a NUL are part of it.
    void passwordsWithQuotesAndNul_data() {
        QTest::addColumn<QString>("next");
        // Looks like an SQL injection; it must end up as plain key bytes.
        QTest::newRow("single quotes") << QStringLiteral("Ab1 ''; DROP TABLE vault; --'");
        QTest::newRow("double quote and backslash") << QStringLiteral("Ab1\"\\x\"y");
        // A NUL in the middle, which a C-string conversion would cut short.
        QTest::newRow("NUL inside")
            << (QStringLiteral("Ab1'x") + QChar(0) + QStringLiteral("tail"));
    }

    void passwordsWithQuotesAndNul() {
        QFETCH(QString, next);
        PasswordChangeOutcome outcome =
            ChangeDatabasePassword_2DB(db_, workFolder_, kPassword, next, LogSink());
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(rowsWith(next), before_);
        if (next.contains(QChar(0))) {
            // The part before the NUL is a different key.
            Database cut;
            // Only "Ab1'x", the part before the NUL, must fail to open, which proves the full byte
            // sequence became the key.
            cut.setConnection(vaultPath_, next.left(next.indexOf(QChar(0))));
            QVERIFY_THROWS_EXCEPTION(Error, cut.open());
        }
        // And back again: the awkward password is the old one now.
        db_.setConnection(vaultPath_, next);
        outcome = ChangeDatabasePassword_2DB(db_, workFolder_, next, kPassword, LogSink());
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(rowsWith(kPassword), before_);
        QVERIFY(workFiles(workFolder_).isEmpty());
    }

    // What a change cut off by a kill leaves behind is undone or finished before any password is
    // asked; a parked copy beside a present vault waits for the next successful login.
    void recoveryAfterACutOff_data() {
        QTest::addColumn<CutOff>("cut");
        // For AfterPlacing the new key opens the vault; for the other rows the old one does.
        QTest::addColumn<QString>("password");  // the one that opens the vault afterwards
        QTest::addColumn<int>("parkedLeft");    // old_ files of this vault after the recovery
        QTest::newRow("while copying") << CutOff::WhileCopying << kPassword << 0;
        QTest::newRow("after parking the old file") << CutOff::AfterParking << kPassword << 0;
        // The new file is already in place, so the parked old file stays until a successful login.
        QTest::newRow("after placing the new file") << CutOff::AfterPlacing << kNewPassword << 1;
        QTest::newRow("two parked files, the newest comes back")
            << CutOff::AfterParkingTwice << kPassword << 1;
    }

    // Builds by hand the files a change killed at various moments leaves behind, then runs the
    // recovery on them.
    void recoveryAfterACutOff() {
        installLanguage(LangEN);
        QFETCH(CutOff, cut);
        QFETCH(QString, password);
        QFETCH(int, parkedLeft);
        // Closed so the test can rename the vault file itself.
        db_.close();
        QVERIFY(QDir().mkpath(workFolder_));
        const QString tmp = passwordWorkFile(workFolder_, QStringLiteral("tmp_"), vaultPath_);
        // Names are built per vault; AfterParkingTwice relies on a second call with old_ giving a
        // different name from this one.
        const QString old = passwordWorkFile(workFolder_, QStringLiteral("old_"), vaultPath_);
        // A complete new file keyed by the new password, with a journal of its own.
        QVERIFY(QFile::copy(vaultPath_, tmp));
        {
            Database rekey;
            rekey.setConnection(tmp, kPassword);
            // Turns the copy into a complete new file keyed by kNewPassword, with the key quoted
            // as an SQL literal.
            rekey.exec(QStringLiteral("PRAGMA rekey = ") + sqlLiteral(kNewPassword));
        }
        writeFile(tmp + QStringLiteral("-journal"), "journal");
        // Work files of another vault in the same folder are never touched.
        const QString otherVault = QDir(documents_).filePath(QStringLiteral("other.db"));
        const QString foreign = passwordWorkFile(workFolder_, QStringLiteral("old_"), otherVault);
        const QString foreignTmp =
            passwordWorkFile(workFolder_, QStringLiteral("tmp_"), otherVault);
        writeFile(foreign, "other vault");
        writeFile(foreignTmp, "other vault");

        switch (cut) {
            case CutOff::WhileCopying:
                break;
            // An older parked file dated a day back sits beside the newer one, so the recovery has
            // to pick the parked copy by age.
            case CutOff::AfterParkingTwice: {
                const QString older =
                    passwordWorkFile(workFolder_, QStringLiteral("old_"), vaultPath_);
                writeFile(older, "an older parked file");
                QFile f(older);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                      QFileDevice::FileModificationTime));
                f.close();
                QVERIFY(QFile::rename(vaultPath_, old));
                break;
            }
            case CutOff::AfterParking:
                QVERIFY(QFile::rename(vaultPath_, old));
                break;
            case CutOff::AfterPlacing:
                // Copies a finished placement: old parked, new in place and its journal gone.
                QVERIFY(QFile::rename(vaultPath_, old));
                QVERIFY(QFile::rename(tmp, vaultPath_));
                QVERIFY(QFile::remove(tmp + QStringLiteral("-journal")));
                break;
        }

        const QStringList done = recoverInterruptedPasswordChange(vaultPath_, workFolder_);
        const bool movedBack = cut == CutOff::AfterParking || cut == CutOff::AfterParkingTwice;
        // "moved back" is reported only in the two rows where the vault path was empty.
        QCOMPARE(done.join(QLatin1Char('\n')).contains(QStringLiteral("moved back")), movedBack);
        // No tmp_ file of this vault survives, whichever row is run.
        QVERIFY(passwordWorkFiles(workFolder_, QStringLiteral("tmp_"), vaultPath_).isEmpty());
        QCOMPARE(passwordWorkFiles(workFolder_, QStringLiteral("old_"), vaultPath_).size(),
                 parkedLeft);
        QCOMPARE(rowsWith(password), before_);

        // A failed login leaves the parked copy; the next successful one removes it.
        Database wrong;
        // In rows with a parked file, a wrong password makes discarding throw and keeps the file;
        // with none, it returns an empty list.
        wrong.setConnection(vaultPath_, QStringLiteral("Not!ThePass1"));
        if (parkedLeft > 0)
            QVERIFY_THROWS_EXCEPTION(Error, discardParkedVaultFiles(wrong, workFolder_));
        else
            QVERIFY(discardParkedVaultFiles(wrong, workFolder_).isEmpty());
        QCOMPARE(passwordWorkFiles(workFolder_, QStringLiteral("old_"), vaultPath_).size(),
                 parkedLeft);
        Database right;
        right.setConnection(vaultPath_, password);
        // The right password removes the parked files and returns one entry for each.
        QCOMPARE(discardParkedVaultFiles(right, workFolder_).size(), parkedLeft);
        right.close();
        // Only the other vault's two files remain in the work folder.
        QCOMPARE(workFiles(workFolder_),
                 QStringList({QFileInfo(foreign).fileName(), QFileInfo(foreignTmp).fileName()}));
    }

    // A recovery in another process must not undo a change that is still running.
    void recoveryLeavesARunningChangeAlone() {
        QStringList recovered;
        bool vaultMissing = false;
        PasswordChangeSeams seams;
        // At PlaceNew the vault has been parked and the new file not yet placed, which looks like
        // the AfterParking cut-off to an outside recovery.
        seams.checkpoint = [&](PasswordChangeStep step) {
            if (step != PasswordChangeStep::PlaceNew) return;
            vaultMissing = !QFile::exists(vaultPath_);
            recovered = recoverInterruptedPasswordChange(vaultPath_, workFolder_);
        };
        const PasswordChangeOutcome outcome =
            ChangeDatabasePassword_2DB(db_, workFolder_, kPassword, kNewPassword, LogSink(), seams);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // Confirms the path really was empty at that moment, so the empty recovery list means
        // something.
        QVERIFY(vaultMissing);
        QVERIFY(recovered.isEmpty());
        QCOMPARE(rowsWith(kNewPassword), before_);
    }

    // Another program's journal beside the vault would be replayed onto the new file.
    void vaultInUseElsewhereIsRefused() {
        installLanguage(LangEN);
        db_.close();
        // An empty -wal file beside the vault is enough for the change to refuse.
        writeFile(vaultPath_ + QStringLiteral("-wal"), QByteArray());
        const PasswordChangeOutcome outcome =
            ChangeDatabasePassword_2DB(db_, workFolder_, kPassword, kNewPassword, LogSink());
        QVERIFY(!outcome.ok);
        QVERIFY(outcome.error.contains(QStringLiteral("open in another program")));
        // Removed before reading back, so the check opens the vault without it.
        QFile::remove(vaultPath_ + QStringLiteral("-wal"));
        QCOMPARE(rowsWith(kPassword), before_);
    }
};

// Supplies main() for a test that needs no GUI; the moc include below is needed because Q_OBJECT
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPasswordChange)
#include "test_password_change.moc"

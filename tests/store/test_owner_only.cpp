// Every file that holds vault data is readable by its owner only, and so are the folders Karvel
// makes, whatever the process umask; files of an older Karvel with wider modes are tightened.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "i18n/Language.h"
#include "maintenance/Backup.h"
#include "maintenance/CsvExport.h"
#include "passwords/MasterPasswordChange.h"
#include "platform/Error.h"
#include "platform/OwnerOnly.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// The permission bits of path as stat reports them, or -1 when it is missing.
int modeOf(const QString& path) {
    // Uses stat, which follows symlinks, so a link reports the mode of its target. The 07777 mask
    // drops the file-type bits and keeps permission, setuid, setgid and sticky bits, so a plain
    // owner-only file compares equal to 0600. Any failing stat, not only a missing path, gives -1.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return int(info.st_mode & 07777);
}

// Creates or truncates path as an empty file, then sets its mode exactly with chmod, so the umask
// of 022 set by init() plays no part. A failing QVERIFY or QCOMPARE here returns from this helper
// only; the calling test carries on but is marked failed.
void makeFile(const QString& path, int mode) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

}  // namespace

// Checks the final mode of each file and folder the library writes. init() and cleanup() run
// around every test function, so each one starts under umask 022, where a plain create would give
// 0644 and 0755.
class TestOwnerOnly : public QObject {
    Q_OBJECT

    mode_t savedUmask_ = 0;

  private slots:
    // The programs set umask 077; the library must not depend on it.
    void init() { savedUmask_ = ::umask(022); }
    // Puts back the umask saved by init(), so later test functions and the test program are
    // unaffected.
    void cleanup() { ::umask(savedUmask_); }

    // The insert makes the vault write, so the -wal and -shm files are present. Under umask 022
    // they would come out 0644, so 0600 shows the library sets the modes itself.
    void newVaultAndItsJournalsAreOwnerOnly() {
        TestVault vault;
        Database db;
        vault.create(db);
        db.exec(QStringLiteral("INSERT INTO vault (guid) VALUES ('{A}')"));
        QCOMPARE(modeOf(vault.databasePath()), 0600);
        QCOMPARE(modeOf(vault.databasePath() + QStringLiteral("-wal")), 0600);
        QCOMPARE(modeOf(vault.databasePath() + QStringLiteral("-shm")), 0600);
    }

    // The inner scope closes the first connection before the modes are widened. Reopening with
    // setConnection and then writing must bring the vault back to 0600, and also the -shm file
    // planted at 0666.
    void olderWideVaultIsTightenedOnOpen() {
        TestVault vault;
        {
            Database db;
            vault.create(db);
        }
        const QString path = vault.databasePath();
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        makeFile(path + QStringLiteral("-shm"), 0666);
        Database db;
        db.setConnection(path, kPassword);
        db.exec(QStringLiteral("INSERT INTO vault (guid) VALUES ('{A}')"));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(path + QStringLiteral("-wal")), 0600);
        QCOMPARE(modeOf(path + QStringLiteral("-shm")), 0600);
    }

    // Neither "new" nor "new/karvel" exists beforehand, so the backup has to create both. Only the
    // last level is made 0700. The intermediate one comes from the default 0777 less umask 022,
    // which is 0755.
    void backupAndItsFolderAreOwnerOnly() {
        TestVault vault;
        Database db;
        vault.create(db);
        const QString folder = QDir(vault.home()).filePath(QStringLiteral("new/karvel"));
        const QString backup = BackupSQLCipherDatabaseWithAPI(db, folder, LogSink());
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(backup), 0600);
        // The parent that had to be made on the way is an ordinary folder.
        QCOMPARE(modeOf(QDir(vault.home()).filePath(QStringLiteral("new"))), 0755);
    }

    // The backup and work folder "karvel" as it may be found, and what a backup and the recovery
    // of a cut-off password change (vault missing, a parked "old_" file beside it) make of it.
    void existingFolderCases_data() {
        // folderKind decides what sits at the work folder path: a real folder or a symlink, owned
        // by us or by another user. folderMode is applied to the real folder. parkedKind decides
        // what the "old_" file is. refused expects both calls to throw, and movedBack expects the
        // parked file to come back as the vault.
        QTest::addColumn<QString>("folderKind");  // ours, others, link to others, link to ours
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("parkedKind");  // file, link, others
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("movedBack");
        // Expected results: a folder of ours, open to all, is narrowed to 0700 and the parked file
        // is restored. A link to a folder of ours behaves the same way.
        QTest::newRow("ours, open to all: made 0700, parked file moved back")
            << "ours" << 0777 << "file" << false << true;
        QTest::newRow("link to a folder of ours")
            << "link to ours" << 0755 << "file" << false << true;
        // A folder of another user is refused, whether it is reached directly or through a link.
        // Its mode and its old backup are then left as they were.
        QTest::newRow("another user's folder") << "others" << 0700 << "file" << true << false;
        QTest::newRow("link to another user's folder")
            << "link to others" << 0777 << "file" << true << false;
        // A parked file that is a symlink, or that belongs to another user, is not moved back. The
        // folder itself is still accepted.
        QTest::newRow("planted old_ is a link: not moved")
            << "ours" << 0700 << "link" << false << false;
        QTest::newRow("planted old_ of another user: not moved")
            << "ours" << 0700 << "others" << false << false;
    }

    // Builds the scene and runs the recovery of a cut-off password change, then a backup into the
    // same work folder. It then checks the folder mode, the old backup's mode and where the parked
    // file ended up.
    void existingFolderCases() {
        QFETCH(QString, folderKind);
        QFETCH(int, folderMode);
        QFETCH(QString, parkedKind);
        QFETCH(bool, refused);
        QFETCH(bool, movedBack);
        const bool needsOtherUser =
            folderKind.endsWith(QLatin1String("others")) || parkedKind == QLatin1String("others");
        // Only root can chown a file to another user, so rows that need another owner are skipped
        // when the test is not run as root.
        if (needsOtherUser && ::geteuid() != 0) QSKIP("only root can give a file to another user");
        constexpr uid_t kNobody = 65534;

        TestVault vault;
        Database db;
        vault.create(db);
        const QString home = vault.home();
        const QString work = passwordWorkFolder(vault.config().sharedFolder);
        // For the link kinds, the real folder is "elsewhere" in the home folder and the work path
        // becomes a symlink to it. modeOf(real) then checks the target, not the link.
        const QString real = folderKind.startsWith(QLatin1String("link"))
                                 ? QDir(home).filePath(QStringLiteral("elsewhere"))
                                 : work;
        QVERIFY(QDir().mkpath(real));
        if (real != work) QVERIFY(QFile::link(real, work));

        // A backup left readable by all, and a vault file parked by a change that was cut off.
        const QString oldBackup = QDir(real).filePath(QStringLiteral("karvel_20200101000000.db"));
        makeFile(oldBackup, 0644);
        const QString gone = QDir(home).filePath(QStringLiteral("gone.db"));
        // gone is never created, as if a cut-off change had left only the parked copy behind. The
        // parked name is derived from "old_" and that vault path.
        const QString parked = passwordWorkFile(work, QStringLiteral("old_"), gone);
        const QString planted = QDir(home).filePath(QStringLiteral("planted.db"));
        QVERIFY(QFile::copy(vault.databasePath(), planted));
        // In the link case, the parked entry is a symlink to a vault copy outside the folder.
        // Recovery must not follow it or move it.
        if (parkedKind == QLatin1String("link")) {
            QVERIFY(QFile::link(planted, parked));
        } else {
            QVERIFY(QFile::copy(vault.databasePath(), parked));
            if (parkedKind == QLatin1String("others"))
                QCOMPARE(::chown(QFile::encodeName(parked).constData(), kNobody, kNobody), 0);
        }
        // Mode and owner are set after the files are placed, and they go to the real folder. For a
        // link, chmod and chown act on its target.
        const QByteArray realName = QFile::encodeName(real);
        QCOMPARE(::chmod(realName.constData(), mode_t(folderMode)), 0);
        if (folderKind.endsWith(QLatin1String("others")))
            QCOMPARE(::chown(realName.constData(), kNobody, kNobody), 0);

        // Both the recovery and the backup are run, and they must agree on refusing. The refusal
        // text is checked in Portuguese, the language the test programs run in.
        bool recoveryRefused = false;
        try {
            recoverInterruptedPasswordChange(gone, work);
        } catch (const Error& e) {
            recoveryRefused = true;
            QVERIFY2(e.message().contains(QStringLiteral("pertence a outro utilizador")),
                     qPrintable(e.message()));
        }
        bool backupRefused = false;
        try {
            BackupSQLCipherDatabaseWithAPI(db, work, LogSink());
        } catch (const Error& e) {
            backupRefused = true;
            QVERIFY2(e.message().contains(QStringLiteral("pertence a outro utilizador")),
                     qPrintable(e.message()));
        }
        QCOMPARE(recoveryRefused, refused);
        QCOMPARE(backupRefused, refused);
        // When the folder is accepted it ends at 0700, whether it started at 0777 or 0755, and the
        // backup left in it at 0600.
        QCOMPARE(modeOf(real), refused ? folderMode : 0700);
        QCOMPARE(modeOf(oldBackup), refused ? 0644 : 0600);
        // gone exists only if the parked file was moved back to it.
        QCOMPARE(QFileInfo::exists(gone), movedBack);
        // What was not moved back is left where it was.
        QCOMPARE(QFileInfo(parked).isSymLink() || QFileInfo::exists(parked), !movedBack);
        // The planted copy outside the folder must survive every row, so a parked link was never
        // followed to its target.
        QVERIFY(QFileInfo::exists(planted));
        // A restored vault must be a regular file owned by the running user, not a link.
        if (movedBack) QVERIFY(isOwnRegularFile(gone));
    }

    // A regular file sits where a folder is expected. Both that path and a path below it must
    // throw, and the file must keep its 0600 mode, so nothing was changed on the way.
    void aFileWhereTheFolderShouldBeIsRefused() {
        TestVault vault;
        const QString blocked = QDir(vault.home()).filePath(QStringLiteral("file"));
        makeFile(blocked, 0600);
        QVERIFY_THROWS_EXCEPTION(Error, ensureOwnerOnlyFolder(blocked));
        QVERIFY_THROWS_EXCEPTION(Error, ensureOwnerOnlyFolder(blocked + QStringLiteral("/sub")));
        QCOMPARE(modeOf(blocked), 0600);
    }

    // -1 means no file exists before the export. 0644 puts a world-readable file in its place
    // first.
    void csvExportIsOwnerOnly_data() {
        QTest::addColumn<int>("existingMode");
        QTest::newRow("new file") << -1;
        QTest::newRow("over a file readable by all") << 0644;
    }

    // Either way, the export target must end at 0600.
    void csvExportIsOwnerOnly() {
        QFETCH(int, existingMode);
        TestVault vault;
        Database db;
        vault.create(db);
        const QString target = QDir(vault.home()).filePath(QStringLiteral("export.csv"));
        if (existingMode >= 0) makeFile(target, existingMode);
        ExportVaultToCSV(db, target);
        QCOMPARE(modeOf(target), 0600);
    }

    // Same two cases for the settings file: none yet, or an older one readable by all.
    void settingsFileIsOwnerOnly_data() {
        QTest::addColumn<int>("existingMode");
        QTest::newRow("new file") << -1;
        QTest::newRow("older file readable by all") << 0644;
    }

    // The older file holds language PT and another key. Saving EN must leave the file at 0600 and
    // readable back as EN.
    void settingsFileIsOwnerOnly() {
        QFETCH(int, existingMode);
        TestVault vault;
        if (existingMode >= 0) {
            QFile ini(vault.iniPath());
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Settings]\nSelectedLanguage=PT\nOther=kept\n");
            ini.close();
            QCOMPARE(::chmod(QFile::encodeName(vault.iniPath()).constData(), mode_t(existingMode)),
                     0);
        }
        SaveLanguage(vault.iniPath(), QStringLiteral("EN"));
        QCOMPARE(modeOf(vault.iniPath()), 0600);
        QCOMPARE(LoadLanguage(vault.iniPath()), QStringLiteral("EN"));
    }

    // An empty settings file at 0644 reads back as PT. The read alone must narrow its mode to
    // 0600.
    void readingAnOlderSettingsFileTightensIt() {
        TestVault vault;
        makeFile(vault.iniPath(), 0644);
        QCOMPARE(LoadLanguage(vault.iniPath()), QStringLiteral("PT"));
        QCOMPARE(modeOf(vault.iniPath()), 0600);
    }

    // A password change through its work folder must leave that folder at 0700 and the vault at
    // its path at 0600.
    void passwordChangeWorkFolderIsOwnerOnly() {
        TestVault vault;
        Database db;
        vault.create(db);
        const QString work = passwordWorkFolder(vault.config().sharedFolder);
        const PasswordChangeOutcome outcome = ChangeDatabasePassword_2DB(
            db, work, kPassword, QStringLiteral("N3w!Passw0rd"), LogSink());
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(modeOf(work), 0700);
        QCOMPARE(modeOf(vault.databasePath()), 0600);
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so the Portuguese startup function runs before any
// test.
QTEST_GUILESS_MAIN(TestOwnerOnly)
#include "test_owner_only.moc"

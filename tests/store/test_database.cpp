/*
 * Qt Test suite for the encrypted vault store: CreateDatabase, RecreateTable and the Database
 * query, exec and session calls, each run against a fresh TestVault folder. Each test builds its
 * own TestVault and Database, so no state carries over between functions except the installed
 * language, which cleanup resets. Refusal cases compare SHA-256 hashes of the file before and
 * after, to prove a failed open leaves the bytes on disk as they were. The tests also check that
 * the sqlcipher shell can open what the program writes, and that two threads sharing one Database
 * keep their transactions whole.
 */
#include <unistd.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimeZone>
#include <thread>

#include "i18n/Interface.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using karvel::test::kPassword;
using karvel::test::TestVault;

namespace {

// Passed to every CreateDatabase call as the refusal text; failing opens must return a message
// that begins with it.
const QString kWrong = QStringLiteral("Palavra chave incorreta");

// Returns an empty array when the file cannot be opened, so a file missing both before and after
// still compares equal.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// WriteOnly truncates any existing file, so writing an empty array leaves a zero-length file of
// that name.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestDatabase : public QObject {
    Q_OBJECT
  private slots:
    // Runs after every test function and every data row, so a test that installs LangEN cannot
    // leak English into later tests.
    void cleanup() { installLanguage(LangPT); }
    void createsSchemaWithDefaults();
    void secondCreateChangesNothing();
    void wrongPasswordIsRefusedAndFileUntouched();
    void unusableFilesAreRefused_data();
    void unusableFilesAreRefused();
    void closedConnectionReopensOnNextStatement();
    void inMemoryNameMakesNoFile_data();
    void inMemoryNameMakesNoFile();
    void sqlcipherShellOpensTheVault_data();
    void sqlcipherShellOpensTheVault();
    void recreateTableEmptiesVaultKeepsSettings();
    void concurrentUsersAreSerialised();
};

void TestDatabase::createsSchemaWithDefaults() {
    // The debug log's lines are pinned in English.
    installLanguage(LangEN);
    TestVault vault;
    Database db;
    QStringList log;
    // The sink collects every log line; a fresh file must produce exactly the connect line and the
    // table-created line, in that order.
    const OpenOutcome created = CreateDatabase(db, vault.databasePath(), kPassword, kWrong,
                                               [&](const QString& line, LogLevel) { log << line; });
    QVERIFY(created.ok);
    QVERIFY(db.isOpen());
    QCOMPARE(
        log,
        QStringList(
            {QStringLiteral("Success connecting/creating database at: ") + vault.databasePath(),
             QStringLiteral("Table vault created successfully at: ") + vault.databasePath()}));

    // sqlite_master lists both tables and indexes, so the type prefix tells the index
    // idx_synced_at apart from a table of that name.
    const ResultSet objects =
        db.query(QStringLiteral("select type, name from sqlite_master order by name"));
    QStringList names;
    for (const Row& row : objects.rows)
        names << row.at(0).toString() + QLatin1Char(':') + row.at(1).toString();
    QVERIFY(names.contains(QStringLiteral("table:settings")));
    QVERIFY(names.contains(QStringLiteral("table:vault")));
    QVERIFY(names.contains(QStringLiteral("index:idx_synced_at")));

    const ResultSet settings =
        db.query(QStringLiteral("select line, server, do_not_show_again_1 from settings"));
    QCOMPARE(settings.rows.size(), 1);
    QCOMPARE(settings.rows[0], Row({qint64(1), QStringLiteral(""), qint64(0)}));

    // Write-ahead logging must already be on when CreateDatabase returns.
    QCOMPARE(db.query(QStringLiteral("pragma journal_mode")).rows[0][0].toString(),
             QStringLiteral("wal"));

    // Starting two seconds early allows for the stored stamp being cut to whole seconds; the
    // window then runs to eight seconds after the insert.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
    db.exec(QStringLiteral("insert into vault (guid) values (?)"), {QStringLiteral("{G}")});
    const ResultSet row = db.query(QStringLiteral("select * from vault"));
    // Only guid is supplied, so every other of the 22 columns must come from its default.
    QCOMPARE(row.columns.size(), 22);
    for (const char* text : {"category", "type", "description", "field1_label", "field1_value",
                             "field2_label", "field2_value", "field3_label", "field3_value",
                             "field4_label", "field4_value", "notes"}) {
        QCOMPARE(row.value(0, QLatin1String(text)).toString(), QString());
    }
    for (const char* flag :
         {"field1_mask", "field2_mask", "field3_mask", "field4_mask", "deleted"}) {
        QCOMPARE(row.value(0, QLatin1String(flag)).toLongLong(), 0);
    }
    const QString created_at = row.value(0, QStringLiteral("created_at")).toString();
    QCOMPARE(created_at, row.value(0, QStringLiteral("updated_at")).toString());
    // The stamp is stored as zone-less text, so it is parsed and then marked UTC before being
    // compared with the UTC bound.
    QDateTime stamp = QDateTime::fromString(created_at, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    stamp.setTimeZone(QTimeZone::utc());
    QVERIFY2(stamp.isValid() && stamp >= before && stamp <= before.addSecs(10),
             qPrintable(created_at));
    // Rows never deleted or synced carry this fixed early timestamp rather than NULL.
    QCOMPARE(row.value(0, QStringLiteral("deleted_at")).toString(),
             QStringLiteral("1900-01-01 00:00:01"));
    QCOMPARE(row.value(0, QStringLiteral("synced_at")).toString(),
             QStringLiteral("1900-01-01 00:00:01"));
}

// Opening an existing vault through CreateDatabase must not reset the data or the settings written
// before the close.
void TestDatabase::secondCreateChangesNothing() {
    TestVault vault;
    Database db;
    vault.create(db);
    db.exec(QStringLiteral("insert into vault (guid, description) values ('{A}', 'first')"));
    db.exec(QStringLiteral("update settings set server = '10.0.0.9', do_not_show_again_1 = 1"));
    db.close();

    QVERIFY(CreateDatabase(db, vault.databasePath(), kPassword, kWrong, LogSink()).ok);
    QCOMPARE(db.query(QStringLiteral("select guid, description from vault")).rows,
             QVector<Row>({Row({QStringLiteral("{A}"), QStringLiteral("first")})}));
    QCOMPARE(db.query(QStringLiteral("select * from settings")).rows,
             QVector<Row>({Row({qint64(1), QStringLiteral("10.0.0.9"), qint64(1)})}));
}

void TestDatabase::wrongPasswordIsRefusedAndFileUntouched() {
    installLanguage(LangEN);  // the log line is pinned in English
    TestVault vault;
    {
        // The inner scope destroys this Database so the file is closed before its hash is taken.
        Database db;
        vault.create(db);
    }
    const QByteArray before = fileHash(vault.databasePath());
    Database db;
    QStringList log;
    const OpenOutcome outcome =
        CreateDatabase(db, vault.databasePath(), QStringLiteral("Other!Pass1"), kWrong,
                       [&](const QString& line, LogLevel) { log << line; });
    QVERIFY(!outcome.ok);
    // Expected form: kWrong, then CRLF, then "(Database path:" and the path, then ")".
    QCOMPARE(outcome.message, kWrong + QStringLiteral("\r\n(Database path:") +
                                  vault.databasePath() + QLatin1Char(')'));
    QVERIFY(!db.isOpen());
    QCOMPARE(log.size(), 1);
    QVERIFY(log[0].startsWith(QStringLiteral("Error connecting to and creating database at: ") +
                              vault.databasePath() + QStringLiteral(" - ")));
    // The rejected password must not appear in the log.
    QVERIFY(!log[0].contains(QStringLiteral("Other!Pass1")));
    QCOMPARE(fileHash(vault.databasePath()), before);

    // The right password still opens it afterwards.
    QVERIFY(CreateDatabase(db, vault.databasePath(), kPassword, kWrong, LogSink()).ok);
}

void TestDatabase::unusableFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("text file") << QByteArray("this is not a database\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    // 8192 bytes of one repeated value: long enough to hold a header, but with no valid one.
    QTest::newRow("random bytes") << QByteArray(8192, '\x5a') << false;
    // No content is written here; the path is pointed into a folder that cannot take a new file.
    QTest::newRow("read-only folder, no file") << QByteArray() << true;
}

void TestDatabase::unusableFilesAreRefused() {
    QFETCH(QByteArray, content);
    QFETCH(bool, readOnlyFolder);
    TestVault vault;
    QString path = vault.databasePath();
    QString folder;
    if (readOnlyFolder) {
        folder = QDir(vault.home()).filePath(QStringLiteral("locked"));
        // Root ignores permission bits, so this case uses a plain file where the folder should be,
        // and the path then cannot be created.
        if (::geteuid() == 0) {
            // Permissions do not stop root: a "folder" that is a plain file cannot hold the vault
            // either.
            writeFile(folder, "plain file");
        } else {
            QDir().mkpath(folder);
            // Read and execute only, so nothing can be created inside.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        path = QDir(folder).filePath(QStringLiteral("karvel.db"));
    } else {
        writeFile(path, content);
    }
    const QByteArray before = fileHash(path);
    Database db;
    const OpenOutcome outcome = CreateDatabase(db, path, kPassword, kWrong, LogSink());
    QVERIFY(!outcome.ok);
    QVERIFY(outcome.message.startsWith(kWrong + QStringLiteral("\r\n(Database path:")));
    QVERIFY(!db.isOpen());
    if (readOnlyFolder) {
        QVERIFY(!QFile::exists(path));
        // Gives the owner write access again, undoing the lock set above.
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else {
        // Both the hash and the length must match, so the file was neither rewritten nor grown.
        QCOMPARE(fileHash(path), before);
        QCOMPARE(QFileInfo(path).size(), qint64(content.size()));
    }
}

void TestDatabase::closedConnectionReopensOnNextStatement() {
    TestVault vault;
    Database db;
    vault.create(db);
    db.exec(QStringLiteral("insert into vault (guid) values ('{A}')"));
    db.close();
    QVERIFY(!db.isOpen());
    // A statement on a closed Database reopens it and still sees the row written before the close.
    QCOMPARE(db.query(QStringLiteral("select count(*) from vault")).rows[0][0].toLongLong(), 1);
    QVERIFY(db.isOpen());
}

void TestDatabase::inMemoryNameMakesNoFile_data() {
    QTest::addColumn<bool>("staleFile");
    QTest::newRow("nothing in the folder") << false;
    QTest::newRow("an empty file of that name left by an older build") << true;
}

void TestDatabase::inMemoryNameMakesNoFile() {
    QFETCH(bool, staleFile);
    TestVault vault;
    const QString here = QDir::currentPath();
    // Working inside the vault folder means any file the name ":memory:" creates would appear in
    // the listings compared below.
    QVERIFY(QDir::setCurrent(vault.home()));
    const QString name = QStringLiteral(":memory:");
    if (staleFile) writeFile(QStringLiteral("./") + name, {});  // a bare ":" name is a resource
    const QStringList before = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    {
        Database db;
        const OpenOutcome created = CreateDatabase(db, name, kPassword, kWrong, LogSink());
        QVERIFY2(created.ok, qPrintable(created.message));
        db.exec(QStringLiteral("insert into vault (guid) values ('{A}')"));
        QCOMPARE(db.query(QStringLiteral("select count(*) from vault")).rows[0][0].toLongLong(), 1);
    }
    const QStringList after = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The old directory is restored before the comparison, so a failed QCOMPARE does not leave the
    // process in the vault folder.
    QVERIFY(QDir::setCurrent(here));
    QCOMPARE(after, before);
    // A leftover file of that name must not be opened or written into.
    if (staleFile) QCOMPARE(QFileInfo(QDir(vault.home()).filePath(name)).size(), qint64(0));
}

void TestDatabase::sqlcipherShellOpensTheVault_data() {
    // Quotes, backslashes, non-ASCII text and SQL text check that the key reaches SQLCipher
    // unchanged and matches what the shell derives from the same text.
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("Str0ng!Pass");
    QTest::newRow("quotes") << QStringLiteral("It's \"Quoted\" 9'");
    QTest::newRow("backslashes") << QStringLiteral("Back\\slash\\9A");
    QTest::newRow("accents") << QStringLiteral("Çedilha-ãé9X");
    QTest::newRow("emoji") << QStringLiteral("Emoji🔐Key9a!");
    QTest::newRow("sql fragment") << QStringLiteral("x'; DROP TABLE vault; --A1");
}

void TestDatabase::sqlcipherShellOpensTheVault() {
    QFETCH(QString, password);
    TestVault vault;
    Database db;
    vault.create(db, password);
    db.exec(QStringLiteral("insert into vault (guid, description) values ('{A}', 'João')"));
    db.close();

    // Starts at -1 so the check below fails if the helper never sets it.
    int status = -1;
    const QString out = test::sqlcipherShell(
        vault.databasePath(), password, QStringLiteral("select description from vault;"), &status);
    QCOMPARE(status, 0);
    // Only the last output line is compared, since the shell may print other lines before the
    // result.
    QCOMPARE(out.trimmed().split(QLatin1Char('\n')).last(), QStringLiteral("João"));

    // One extra character gives a different key; the shell must then report the file as not a
    // database and show no row data.
    const QString wrong =
        test::sqlcipherShell(vault.databasePath(), password + QLatin1Char('x'),
                             QStringLiteral("select description from vault;"), &status);
    QVERIFY(!wrong.contains(QStringLiteral("João")));
    QVERIFY(wrong.contains(QStringLiteral("not a database")));

    // And the program itself opens it again with the same text.
    QVERIFY(CreateDatabase(db, vault.databasePath(), password, kWrong, LogSink()).ok);
}

// RecreateTable replaces the vault table, emptying it, while the settings row and the
// idx_synced_at index remain.
void TestDatabase::recreateTableEmptiesVaultKeepsSettings() {
    installLanguage(LangEN);
    TestVault vault;
    Database db;
    vault.create(db);
    db.exec(QStringLiteral("insert into vault (guid) values ('{A}'), ('{B}')"));
    db.exec(QStringLiteral("update settings set server = '10.0.0.9'"));
    QStringList log;
    const OpenOutcome outcome = RecreateTable(db, vault.databasePath(), kPassword, kWrong,
                                              [&](const QString& line, LogLevel) { log << line; });
    QVERIFY(outcome.ok);
    QCOMPARE(log.last(), QStringLiteral("table vault recreated"));
    QCOMPARE(db.query(QStringLiteral("select count(*) from vault")).rows[0][0].toLongLong(), 0);
    QCOMPARE(db.query(QStringLiteral("select server from settings")).rows[0][0].toString(),
             QStringLiteral("10.0.0.9"));
    QCOMPARE(
        db.query(QStringLiteral("select count(*) from sqlite_master where name='idx_synced_at'"))
            .rows[0][0]
            .toLongLong(),
        1);
}

void TestDatabase::concurrentUsersAreSerialised() {
    TestVault vault;
    Database db;
    vault.create(db);
    // Both threads share one Database; each iteration runs one plain exec and then a
    // three-statement transaction through a Session that lives until the iteration ends.
    auto writer = [&db](const QString& prefix) {
        for (int i = 0; i < 100; ++i) {
            db.exec(QStringLiteral("insert into vault (guid) values (?)"),
                    {prefix + QString::number(i)});
            // A multi-statement unit interleaved with the single statements of the other thread.
            Database::Session s = db.session();
            s.exec(QStringLiteral("BEGIN"));
            s.exec(QStringLiteral("update vault set notes = notes || 'x' where guid = ?"),
                   {prefix + QString::number(i)});
            s.exec(QStringLiteral("COMMIT"));
        }
    };
    std::thread a(writer, QStringLiteral("a"));
    std::thread b(writer, QStringLiteral("b"));
    a.join();
    b.join();
    // 2 threads times 100 rows is 200; each row gets 'x' appended exactly once, so any lost or
    // doubled update changes the count.
    QCOMPARE(db.query(QStringLiteral("select count(*) from vault where notes = 'x'"))
                 .rows[0][0]
                 .toLongLong(),
             200);
}

// Builds a main that runs the suite under QCoreApplication; the moc include is needed because a
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"

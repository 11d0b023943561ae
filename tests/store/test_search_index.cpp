// The search index stays right for every way the vault is written: each write path is followed by
// a search through the index, and a vault changed by the sqlcipher shell is searched afterwards.
#include <QBuffer>
#include <QDir>
#include <QTest>
#include <functional>
#include <thread>

#include "maintenance/Backup.h"
#include "maintenance/CsvImport.h"
#include "maintenance/Purge.h"
#include "maintenance/Restore.h"
#include "maintenance/SqlConsole.h"
#include "passwords/MasterPasswordChange.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "store/RecordCursor.h"
#include "store/RecordListQuery.h"
#include "store/Schema.h"
#include "sync/RecordJson.h"
#include "sync/RecordMerge.h"
#include "sync/SyncState.h"
#include "tests/records/RecordsFixture.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Three records: A is live with "Ângela" in its notes, B is live with no notes, and C is deleted
// but also mentions Ângela. A live search for "angela" therefore lists alfa alone. The connection
// is opened only after makeVault has written the file.
struct Fixture {
    TestVault vault;
    Database db;
    QString password = kPassword;

    Fixture() {
        makeVault(vault, {{.guid = QStringLiteral("{A}"),
                           .description = QStringLiteral("alfa"),
                           .notes = QStringLiteral("Shared with Ângela")},
                          {.guid = QStringLiteral("{B}"), .description = QStringLiteral("beta")},
                          {.guid = QStringLiteral("{C}"),
                           .description = QStringLiteral("gama"),
                           .notes = QStringLiteral("Ângela, apagada"),
                           .deleted = 1}});
        db.setConnection(vault.databasePath(), password);
    }
    ~Fixture() { db.close(); }

    // The descriptions a search lists, through the cursor (and so through the index).
    QStringList search(const QString& text, bool deleted = false) {
        // Searches with the text and the deleted flag, leaving the two other filters unset.
        // Descriptions come back in the cursor's row order.
        RecordCursor cursor(db);
        cursor.open(buildRecordListQuery({text, std::nullopt, std::nullopt, deleted}));
        QStringList out;
        for (int row = 0; row < cursor.rowCount(); ++row)
            out.append(cursor.text(row, QStringLiteral("description")));
        return out;
    }

    // Opens the unfiltered list and makes current the row whose guid matches. With duplicates the
    // last one wins. With no match, the current row stays wherever open left it. post() then saves
    // through the cursor's write path.
    void setNotes(RecordCursor& cursor, const QString& guid, const QString& notes) {
        cursor.open(buildRecordListQuery({}));
        for (int row = 0; row < cursor.rowCount(); ++row)
            if (cursor.text(row, QStringLiteral("guid")) == guid) cursor.setCurrentRow(row);
        cursor.setField(QStringLiteral("notes"), notes);
        cursor.post();
    }
};

using WriteStep = std::function<void(Fixture&)>;

// A record as a peer would send it: one vault's records read as sync lines.
QJsonObject peerRecord(const Rec& record) {
    // Makes a separate one-record vault and reads it as sync lines, then returns the JSON object
    // of the first line. makeVault must therefore leave exactly that record at index 0.
    TestVault peer;
    makeVault(peer, {record});
    Database db;
    db.setConnection(peer.databasePath(), kPassword);
    const auto lines = sync::readRecordLines(db, sync::NullTimeStamp::Fail);
    db.close();
    return sync::parseJsonLine(lines.at(0).json).object;
}

}  // namespace

// Lets a std::function be stored in a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(WriteStep)

class TestSearchIndex : public QObject {
    Q_OBJECT
  private slots:
    void writePathsKeepSearchRight_data();
    void writePathsKeepSearchRight();
    void shellWritesAreFound();
    void indexLivesBesideTheVault();
};

// Each row is a write step, then a search text, whether deleted records are listed, and the
// descriptions expected. The search texts differ in accents and case from what was written, as
// with "evora" for "Évora" and "ONIBUS" for "Ônibus", so the index must match across both.
void TestSearchIndex::writePathsKeepSearchRight_data() {
    QTest::addColumn<WriteStep>("write");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("editor save") << WriteStep([](Fixture& f) {
        RecordCursor cursor(f.db);
        f.setNotes(cursor, QStringLiteral("{B}"), QStringLiteral("Évora"));
    }) << QStringLiteral("evora") << false
                                 << QStringList{"beta"};
    // Clearing A's notes removes the only live "angela" match. C still mentions it but is deleted,
    // and deleted is false here.
    QTest::newRow("editor save takes a word away") << WriteStep([](Fixture& f) {
        RecordCursor cursor(f.db);
        f.setNotes(cursor, QStringLiteral("{A}"), QString());
    }) << QStringLiteral("angela") << false << QStringList{};
    QTest::newRow("editor new record") << WriteStep([](Fixture& f) {
        RecordCursor cursor(f.db);
        cursor.append();
        cursor.setField(QStringLiteral("description"), QStringLiteral("Ônibus"));
        cursor.post();
    }) << QStringLiteral("ONIBUS") << false
                                       << QStringList{"Ônibus"};
    // AddRecord gets no description, so the one hit lists an empty description.
    QTest::newRow("add record") << WriteStep([](Fixture& f) {
        RecordCursor cursor(f.db);
        cursor.AddRecord({.guid = QStringLiteral("{N}"), .notes = QStringLiteral("niño")});
    }) << QStringLiteral("nino") << false
                                << QStringList{""};
    // The cursor is opened on the "alfa" search so that A is the current row, which is then
    // deleted for good.
    QTest::newRow("editor delete for good") << WriteStep([](Fixture& f) {
        RecordCursor cursor(f.db);
        cursor.open(
            buildRecordListQuery({QStringLiteral("alfa"), std::nullopt, std::nullopt, false}));
        cursor.deleteCurrentRow();
    }) << QStringLiteral("angela") << false << QStringList{};
    QTest::newRow("csv import") << WriteStep([](Fixture& f) {
        QByteArray csv("Cat,Tipo,Importado,User:,u,Password:,p,url:,x,other:,y,Sé de Évora\n");
        QBuffer buffer(&csv);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(ImportCSVToSQLCipher(buffer, f.db), 1);
    }) << QStringLiteral("se evora")
                                << false << QStringList{"Importado"};
    // The backup is taken first. A's notes are then changed and the index is shown to follow.
    // After the restore, "angela" must find alfa again, so the index matches the restored content.
    QTest::newRow("restore") << WriteStep([](Fixture& f) {
        const QString backup = QDir(f.vault.documents()).filePath(QStringLiteral("b.db"));
        backupTo(f.db, backup, {});
        RecordCursor cursor(f.db);
        f.setNotes(cursor, QStringLiteral("{A}"), QStringLiteral("nada"));
        QCOMPARE(f.search(QStringLiteral("angela")), QStringList());
        RestoreSQLCipherDatabase(f.db, backup, f.password, {});
    }) << QStringLiteral("angela")
                             << false << QStringList{"alfa"};
    // The peer record carries a later update time, so the merge reports "updated". It runs on its
    // own thread and is joined before the checks. The old words must be gone and the new ones
    // found.
    QTest::newRow("sync merge on another thread") << WriteStep([](Fixture& f) {
        const QJsonObject later = peerRecord({.guid = QStringLiteral("{A}"),
                                              .description = QStringLiteral("alfa"),
                                              .notes = QStringLiteral("Évora"),
                                              .updatedAt = QStringLiteral("2030-01-01 00:00:00")});
        QString outcome;
        std::thread server([&] {
            sync::SyncCounters counters;
            outcome = sync::HandleRecordSync(f.db, later, counters, {});
        });
        server.join();
        QCOMPARE(outcome, QStringLiteral("updated"));
        QCOMPARE(f.search(QStringLiteral("angela")), QStringList());
    }) << QStringLiteral("evora") << false << QStringList{"alfa"};
    // Purge removes the one deleted record, C. The deleted-record search for "angela" then lists
    // nothing.
    QTest::newRow("purge") << WriteStep([](Fixture& f) { QCOMPARE(PurgeDeleted(f.db), 1); })
                           << QStringLiteral("angela") << true << QStringList{};
    // After the change, the fixture's password is updated and the connection reopened with it, so
    // later searches and the destructor use the new key.
    QTest::newRow("password change") << WriteStep([](Fixture& f) {
        const QString changed = QStringLiteral("N3w!Password");
        const auto outcome = ChangeDatabasePassword_2DB(
            f.db, QDir(f.vault.documents()).filePath(QStringLiteral("karvel")), f.password, changed,
            {});
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        f.password = changed;
        f.db.setConnection(f.vault.databasePath(), changed);
    }) << QStringLiteral("angela") << false
                                     << QStringList{"alfa"};
    QTest::newRow("sql console") << WriteStep([](Fixture& f) {
        runConsoleSql(f.db, QStringLiteral("UPDATE vault SET description = 'Ábaco' "
                                           "WHERE guid = '{B}'"));
    }) << QStringLiteral("abaco") << false
                                 << QStringList{"Ábaco"};
    // The delete through the console must show in the index at once. VACUUM must not break search
    // of the remaining record.
    QTest::newRow("sql console vacuum after a delete") << WriteStep([](Fixture& f) {
        runConsoleSql(f.db, QStringLiteral("DELETE FROM vault WHERE guid = '{A}'"));
        QCOMPARE(f.search(QStringLiteral("angela")), QStringList());
        runConsoleSql(f.db, QStringLiteral("VACUUM"));
    }) << QStringLiteral("beta") << false << QStringList{"beta"};
    // After the table is recreated, a record inserted straight into it must still be found.
    QTest::newRow("recreate table") << WriteStep([](Fixture& f) {
        QVERIFY(RecreateTable(f.db, f.vault.databasePath(), f.password, QString(), {}).ok);
        insertRecord(f.db, {.guid = QStringLiteral("{R}"), .description = QStringLiteral("Évora")});
    }) << QStringLiteral("evora") << false
                                    << QStringList{"Évora"};
    // Emptying the index and marking its state as another version must make the next search
    // rebuild it from the vault.
    QTest::newRow("index of another version") << WriteStep([](Fixture& f) {
        f.db.exec(QStringLiteral("DELETE FROM vault_fts"));
        f.db.exec(QStringLiteral("UPDATE vault_search_state SET version = 'older'"));
    }) << QStringLiteral("angela") << false << QStringList{"alfa"};
}

// The first search builds the index, so every write step runs against an index that already
// exists.
void TestSearchIndex::writePathsKeepSearchRight() {
    QFETCH(WriteStep, write);
    QFETCH(QString, search);
    QFETCH(bool, deleted);
    QFETCH(QStringList, expected);
    Fixture f;
    // The first search builds the index; what follows must keep it right.
    QCOMPARE(f.search(QStringLiteral("angela")), QStringList{"alfa"});
    write(f);
    // A failed check inside the write step returns only from the lambda, so the test stops here
    // instead of comparing on a broken state.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(f.search(search, deleted), expected);
}

// The connection is closed so the external shell can write the file on its own. The shell's writes
// must be found afterwards without help from the library.
void TestSearchIndex::shellWritesAreFound() {
    Fixture f;
    QCOMPARE(f.search(QStringLiteral("angela")), QStringList{"alfa"});
    f.db.close();
    int exitCode = -1;
    const QString out = sqlcipherShell(
        f.vault.databasePath(), f.password,
        QStringLiteral("INSERT INTO vault (guid, description) VALUES ('{S}', 'Évora do shell');\n"
                       "UPDATE vault SET notes = 'Ângela' WHERE guid = '{B}';\n"
                       "UPDATE vault SET notes = NULL, field1_value = NULL WHERE guid = '{A}';\n"
                       "PRAGMA integrity_check;\n"),
        &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(out.trimmed() == QStringLiteral("ok\nok"), qPrintable(out));
    // B now has the notes and A's are NULL, so "angela" lists only beta.
    QCOMPARE(f.search(QStringLiteral("angela")), QStringList{"beta"});
    QCOMPARE(f.search(QStringLiteral("EVORA")), QStringList{"Évora do shell"});
    // A NULL text counts as empty: the record is still found by its other texts.
    QCOMPARE(f.search(QStringLiteral("alf")), QStringList{"alfa"});
}

// Checks the columns before and after the first search builds the index.
void TestSearchIndex::indexLivesBesideTheVault() {
    Fixture f;
    const ResultSet before = f.db.query(QStringLiteral("PRAGMA table_info(vault)"));
    QCOMPARE(f.search(QStringLiteral("angela")), QStringList{"alfa"});
    // The vault table keeps exactly its columns; the index has tables of its own.
    QCOMPARE(f.db.query(QStringLiteral("PRAGMA table_info(vault)")).rows, before.rows);
    // The three letters "nge" occur inside "Ângela" in A and in deleted C, so the index matches
    // inner pieces of words and holds deleted records too, giving a count of 2.
    QCOMPARE(f.db.query(QStringLiteral("SELECT count(*) FROM vault_fts WHERE vault_fts MATCH "
                                       "'\"nge\"'"))
                 .rows.at(0)
                 .at(0)
                 .toInt(),
             2);
}

// Same main as the other tests: a QCoreApplication with no GUI, so the Portuguese default applies.
QTEST_GUILESS_MAIN(TestSearchIndex)
#include "test_search_index.moc"

// The record cursor without a window: its states, the stamp of a save, and what it keeps when a
// statement fails.
#include <QDateTime>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>

#include "platform/Error.h"
#include "store/Database.h"
#include "store/RecordCursor.h"
#include "store/RecordListQuery.h"
#include "tests/records/RecordsFixture.h"

using namespace karvel;
using namespace karvel::test;

using CursorStep = std::function<void(RecordCursor&)>;
// Registers the callable type so data rows can carry a step to apply to the cursor.
Q_DECLARE_METATYPE(CursorStep)

namespace {

// Live records sorted by upper-cased description, then guid. With init's vault this gives row 0
// {A} "alfa", row 1 {B} "beta" and row 2 {C} "gama", whatever the insertion order.
const QString kList =
    QStringLiteral("select * from vault where deleted=0 order by upper(description), guid");

// total_changes() counts rows changed on this connection since it opened. Tests compare it before
// and after a step to see whether that step wrote anything.
qint64 totalChanges(Database& db) {
    return db.query(QStringLiteral("select total_changes()")).rows.at(0).at(0).toLongLong();
}

}  // namespace

// init and cleanup run around each slot, so every test starts from a fresh three-record vault.
class TestRecordCursor : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void opensOnFirstRow();
    void saveStampsUpdatedAtOnce();
    void discardRestores();
    void softDeleteLeavesTheRow();
    void deleteCurrentRowRemovesForGood();
    void addRecordOpensOnItAlone();
    void insertStateMakesANewRecord();
    void refreshStaysOnTheRecord();
    void reReadKeepsTheRecordByGuid_data();
    void reReadKeepsTheRecordByGuid();
    void failedSaveKeepsTheEdit();
    void failedOpenEmptiesTheCursor();
    void pendingEditSurvivesARefresh();
    void notesOfMegabytesRoundTrip();
    void waitsForTheConnectionLock_data();
    void waitsForTheConnectionLock();

  private:
    std::unique_ptr<TestVault> vault_;
    std::unique_ptr<Database> db_;
};

void TestRecordCursor::init() {
    vault_ = std::make_unique<TestVault>();
    makeVault(*vault_, {{.guid = QStringLiteral("{B}"),
                         .description = QStringLiteral("beta"),
                         .value2 = QStringLiteral("pw-b")},
                        {.guid = QStringLiteral("{A}"), .description = QStringLiteral("alfa")},
                        {.guid = QStringLiteral("{C}"), .description = QStringLiteral("gama")}});
    db_ = std::make_unique<Database>();
    db_->setConnection(vault_->databasePath(), kPassword);
}

// The connection is closed before the vault that holds its file is destroyed.
void TestRecordCursor::cleanup() {
    db_->close();
    db_.reset();
    vault_.reset();
}

void TestRecordCursor::opensOnFirstRow() {
    RecordCursor cursor(*db_);
    cursor.open(kList);
    QCOMPARE(cursor.rowCount(), 3);
    // The vault table's full column count, read by select *.
    QCOMPARE(cursor.columns().size(), 22);
    QCOMPARE(cursor.currentRow(), 0);
    QCOMPARE(cursor.fieldText(QStringLiteral("description")), QStringLiteral("alfa"));
    QCOMPARE(cursor.value(0, cursor.columnIndex(QStringLiteral("deleted"))), QVariant(qint64(0)));
    // A record that was never deleted keeps this placeholder deletion time.
    QCOMPARE(cursor.fieldText(QStringLiteral("deleted_at")), QStringLiteral("1900-01-01 00:00:01"));
    // Row 1 is {B}, the only record with value2 "pw-b", which is read here from the field2_value
    // column.
    cursor.setCurrentRow(1);
    QCOMPARE(cursor.fieldText(QStringLiteral("field2_value")), QStringLiteral("pw-b"));
    QCOMPARE(cursor.state(), RecordCursor::State::Browse);
}

void TestRecordCursor::saveStampsUpdatedAtOnce() {
    RecordCursor cursor(*db_);
    cursor.open(kList);
    cursor.setCurrentRow(1);
    // The creation time is taken before the save to show that post leaves it untouched.
    const QString created =
        stored(*db_, QStringLiteral("{B}"), QStringLiteral("created_at")).toString();
    cursor.setField(QStringLiteral("description"), QStringLiteral("beta 2"));
    QCOMPARE(cursor.state(), RecordCursor::State::Edit);
    // Allows one second either side, because the stamp is compared with local time parsed from its
    // text.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const qint64 changesBefore = totalChanges(*db_);
    cursor.post();
    QCOMPARE(cursor.state(), RecordCursor::State::Browse);
    // The save changes exactly one row.
    QCOMPARE(totalChanges(*db_), changesBefore + 1);

    const QString updated =
        stored(*db_, QStringLiteral("{B}"), QStringLiteral("updated_at")).toString();
    // updated_at is stored with milliseconds, unlike the SQL defaults checked in
    // addRecordOpensOnItAlone.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
            .match(updated)
            .hasMatch(),
        qPrintable(updated));
    const QDateTime when =
        QDateTime::fromString(updated, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    QVERIFY(when >= before && when <= QDateTime::currentDateTime().addSecs(1));
    QCOMPARE(stored(*db_, QStringLiteral("{B}"), QStringLiteral("description")).toString(),
             QStringLiteral("beta 2"));
    QCOMPARE(stored(*db_, QStringLiteral("{B}"), QStringLiteral("created_at")).toString(), created);
    // The cursor shows what was saved without a re-read.
    QCOMPARE(cursor.fieldText(QStringLiteral("updated_at")), updated);
    QCOMPARE(cursor.text(1, QStringLiteral("description")), QStringLiteral("beta 2"));

    // A second save with nothing pending writes nothing.
    cursor.post();
    QCOMPARE(totalChanges(*db_), changesBefore + 1);
    QCOMPARE(stored(*db_, QStringLiteral("{B}"), QStringLiteral("updated_at")).toString(), updated);
}

void TestRecordCursor::discardRestores() {
    RecordCursor cursor(*db_);
    cursor.open(kList);
    // Both edits go to row 0, {A}, and put the cursor in Edit.
    cursor.setField(QStringLiteral("notes"), QStringLiteral("typed"));
    cursor.setField(QStringLiteral("field1_value"), QStringLiteral("me"));
    QCOMPARE(cursor.fieldText(QStringLiteral("notes")), QStringLiteral("typed"));
    const qint64 changesBefore = totalChanges(*db_);
    cursor.cancel();
    QCOMPARE(cursor.state(), RecordCursor::State::Browse);
    QCOMPARE(cursor.fieldText(QStringLiteral("notes")), QString());
    QCOMPARE(cursor.fieldText(QStringLiteral("field1_value")), QString());
    // cancel writes nothing, and the stored updated_at keeps the fixture's value.
    QCOMPARE(totalChanges(*db_), changesBefore);
    QCOMPARE(stored(*db_, QStringLiteral("{A}"), QStringLiteral("updated_at")).toString(),
             QStringLiteral("2025-01-02 03:04:05.678"));
}

void TestRecordCursor::softDeleteLeavesTheRow() {
    RecordCursor cursor(*db_);
    cursor.open(kList);
    // A soft delete is an ordinary field edit and save.
    cursor.setField(QStringLiteral("deleted"), 1);
    cursor.post();
    // refresh re-runs kList, which skips deleted=1, so {A} leaves the list while its row stays in
    // the table.
    cursor.refresh();
    QCOMPARE(cursor.rowCount(), 2);
    QCOMPARE(stored(*db_, QStringLiteral("{A}"), QStringLiteral("deleted")).toInt(), 1);
    // The save does not set deleted_at, which keeps its placeholder, but updated_at is restamped.
    QCOMPARE(stored(*db_, QStringLiteral("{A}"), QStringLiteral("deleted_at")).toString(),
             QStringLiteral("1900-01-01 00:00:01"));
    QVERIFY(stored(*db_, QStringLiteral("{A}"), QStringLiteral("updated_at")).toString() !=
            QStringLiteral("2025-01-02 03:04:05.678"));
}

void TestRecordCursor::deleteCurrentRowRemovesForGood() {
    RecordCursor cursor(*db_);
    cursor.open(kList);
    cursor.setCurrentRow(1);
    // A pending edit exists when the delete runs. The cursor ends in Browse with that edit gone.
    cursor.setField(QStringLiteral("description"), QString());
    cursor.deleteCurrentRow();
    QCOMPARE(cursor.state(), RecordCursor::State::Browse);
    QCOMPARE(cursor.rowCount(), 2);
    QCOMPARE(cursor.fieldText(QStringLiteral("guid")), QStringLiteral("{C}"));
    // The stored row for {B} no longer exists, and the cursor moves to {C}, which took row 1.
    QVERIFY(stored(*db_, QStringLiteral("{B}"), QStringLiteral("guid")).isNull());
    QCOMPARE(db_->query(QStringLiteral("select count(*) from vault")).rows.at(0).at(0).toInt(), 2);
}

void TestRecordCursor::addRecordOpensOnItAlone() {
    RecordCursor cursor(*db_);
    cursor.open(kList);
    // AddRecord inserts the record and reopens the cursor on that record alone. The category with
    // an apostrophe must round-trip.
    cursor.AddRecord({.guid = QStringLiteral("{NEW}"),
                      .category = QStringLiteral("Bank's"),
                      .field1Label = QStringLiteral("User:"),
                      .field2Label = QStringLiteral("Password:")});
    QCOMPARE(cursor.rowCount(), 1);
    QCOMPARE(cursor.fieldText(QStringLiteral("guid")), QStringLiteral("{NEW}"));
    QCOMPARE(cursor.fieldText(QStringLiteral("category")), QStringLiteral("Bank's"));
    QCOMPARE(cursor.fieldText(QStringLiteral("field2_label")), QStringLiteral("Password:"));
    QCOMPARE(cursor.fieldText(QStringLiteral("field3_label")), QString());
    // The SQL defaults: UTC without milliseconds.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                .match(cursor.fieldText(QStringLiteral("created_at")))
                .hasMatch());
    // Unset columns take their SQL defaults: deleted reads as integer 0, and field3_label reads as
    // empty.
    QCOMPARE(cursor.field(QStringLiteral("deleted")), QVariant(qint64(0)));
    // A guid that is already taken fails, and the cursor keeps what it held.
    QVERIFY_THROWS_EXCEPTION(Error, cursor.AddRecord({.guid = QStringLiteral("{A}")}));
    QCOMPARE(cursor.fieldText(QStringLiteral("guid")), QStringLiteral("{NEW}"));
}

void TestRecordCursor::insertStateMakesANewRecord() {
    RecordCursor cursor(*db_);
    cursor.open(kList);
    // append enters Insert. post then creates a record with a braced, upper-case UUID guid, a
    // millisecond updated_at and an empty field1_label, and adds it to the cursor's rows.
    cursor.append();
    QCOMPARE(cursor.state(), RecordCursor::State::Insert);
    cursor.setField(QStringLiteral("description"), QStringLiteral("delta"));
    cursor.post();
    QCOMPARE(cursor.state(), RecordCursor::State::Browse);
    QCOMPARE(cursor.rowCount(), 4);
    const QString guid = cursor.fieldText(QStringLiteral("guid"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                .match(guid)
                .hasMatch());
    QCOMPARE(stored(*db_, guid, QStringLiteral("description")).toString(), QStringLiteral("delta"));
    QCOMPARE(stored(*db_, guid, QStringLiteral("field1_label")).toString(), QString());
    QVERIFY(stored(*db_, guid, QStringLiteral("updated_at")).toString().contains(QLatin1Char('.')));
}

void TestRecordCursor::refreshStaysOnTheRecord() {
    RecordCursor cursor(*db_);
    cursor.open(kList);
    cursor.setCurrentRow(2);
    // "aaa" sorts before everything, so {C} moves from row 2 to row 3. refresh follows it by guid.
    insertRecord(*db_, {.guid = QStringLiteral("{0}"), .description = QStringLiteral("aaa")});
    cursor.refresh();
    QCOMPARE(cursor.rowCount(), 4);
    QCOMPARE(cursor.currentRow(), 3);
    QCOMPARE(cursor.fieldText(QStringLiteral("guid")), QStringLiteral("{C}"));
}

void TestRecordCursor::reReadKeepsTheRecordByGuid_data() {
    QTest::addColumn<CursorStep>("reRead");
    QTest::addColumn<QString>("guid");
    // Builds the list statement for a search with no category or type filter and no deleted
    // records.
    const auto search = [](const QString& text) {
        return buildRecordListQuery({text, std::nullopt, std::nullopt, false});
    };
    QTest::newRow("same list, a record added before it")
        << CursorStep([search](RecordCursor& c) { c.open(search(QString())); })
        << QStringLiteral("{B}");
    // Every description contains an "a", so {B} stays in the result.
    QTest::newRow("a search that still holds it")
        << CursorStep([search](RecordCursor& c) { c.open(search(QStringLiteral("A"))); })
        << QStringLiteral("{B}");
    // Only {C} matches "gama", so the cursor falls back to the first row.
    QTest::newRow("a search without it goes to the first row")
        << CursorStep([search](RecordCursor& c) { c.open(search(QStringLiteral("gama"))); })
        << QStringLiteral("{C}");
    // Nothing matches, so there is no current record and the guid reads empty.
    QTest::newRow("an empty result has no current record")
        << CursorStep([search](RecordCursor& c) { c.open(search(QStringLiteral("zzz"))); })
        << QString();
    QTest::newRow("re-read") << CursorStep([](RecordCursor& c) { c.refresh(); })
                             << QStringLiteral("{B}");
}

void TestRecordCursor::reReadKeepsTheRecordByGuid() {
    QFETCH(CursorStep, reRead);
    QFETCH(QString, guid);
    RecordCursor cursor(*db_);
    // With an empty filter the list shows every live record, so row 1 is {B}.
    cursor.open(buildRecordListQuery({}));
    cursor.setCurrentRow(1);
    QCOMPARE(cursor.fieldText(QStringLiteral("guid")), QStringLiteral("{B}"));
    // A record that sorts first: a cursor that fell back to its row number would move to "alfa".
    insertRecord(*db_, {.guid = QStringLiteral("{0}"), .description = QStringLiteral("aaa")});
    // The spy is created after the insert, so it counts only the signals the re-read sends.
    QSignalSpy changed(&cursor, &RecordCursor::recordChanged);
    reRead(cursor);
    QCOMPARE(cursor.fieldText(QStringLiteral("guid")), guid);
    QCOMPARE(cursor.hasCurrent(), !guid.isEmpty());
    QVERIFY(changed.count() >= 1);
}

void TestRecordCursor::failedSaveKeepsTheEdit() {
    RecordCursor cursor(*db_);
    cursor.open(kList);
    cursor.setField(QStringLiteral("notes"), QStringLiteral("keep me"));
    // The row being edited is deleted behind the cursor, so the save must fail.
    db_->exec(QStringLiteral("delete from vault where guid = '{A}'"));
    QVERIFY_THROWS_EXCEPTION(Error, cursor.post());
    QCOMPARE(cursor.state(), RecordCursor::State::Edit);
    QCOMPARE(cursor.fieldText(QStringLiteral("notes")), QStringLiteral("keep me"));
}

void TestRecordCursor::failedOpenEmptiesTheCursor() {
    RecordCursor cursor(*db_);
    cursor.open(kList);
    cursor.setCurrentRow(1);
    cursor.setField(QStringLiteral("notes"), QStringLiteral("keep me"));
    // The open throws on a missing table and leaves the cursor closed, with no rows and current
    // row -1.
    QVERIFY_THROWS_EXCEPTION(Error, cursor.open(QStringLiteral("select * from nowhere")));
    QCOMPARE(cursor.rowCount(), 0);
    QVERIFY(!cursor.isOpen());
    QCOMPARE(cursor.currentRow(), -1);
    // The pending edit is still there and still saves to its record.
    QCOMPARE(cursor.state(), RecordCursor::State::Edit);
    QCOMPARE(cursor.fieldText(QStringLiteral("notes")), QStringLiteral("keep me"));
    // The edit saves to {B}, the record it was made on, even though the cursor holds no rows.
    cursor.post();
    QCOMPARE(stored(*db_, QStringLiteral("{B}"), QStringLiteral("notes")).toString(),
             QStringLiteral("keep me"));
    cursor.open(kList);
    QCOMPARE(cursor.rowCount(), 3);
}

void TestRecordCursor::pendingEditSurvivesARefresh() {
    RecordCursor cursor(*db_);
    cursor.open(kList);
    cursor.setCurrentRow(2);
    cursor.setField(QStringLiteral("description"), QStringLiteral("aaa gama"));
    // Reopening with a pending edit keeps Edit and the typed text. Since "aaa gama" is not saved
    // yet, {C} keeps its place by the stored description.
    cursor.open(kList);
    QCOMPARE(cursor.state(), RecordCursor::State::Edit);
    QCOMPARE(cursor.fieldText(QStringLiteral("description")), QStringLiteral("aaa gama"));
    QCOMPARE(cursor.text(cursor.currentRow(), QStringLiteral("guid")), QStringLiteral("{C}"));
    cursor.post();
    QCOMPARE(stored(*db_, QStringLiteral("{C}"), QStringLiteral("description")).toString(),
             QStringLiteral("aaa gama"));
}

void TestRecordCursor::notesOfMegabytesRoundTrip() {
    QString notes;
    // Numbered lines are appended until there are at least 4 Mi UTF-16 units. Every character is
    // in the BMP, so SQLite's length(notes) in characters must equal notes.size().
    notes.reserve(4 * 1024 * 1024);
    while (notes.size() < 4 * 1024 * 1024)
        notes += QStringLiteral("linha de notas com acentuação çãé %1\n").arg(notes.size());
    RecordCursor cursor(*db_);
    cursor.open(kList);
    cursor.setField(QStringLiteral("notes"), notes);
    cursor.post();
    // Reopening reads the notes back from the database rather than from the cursor's copy.
    cursor.open(kList);
    QCOMPARE(cursor.fieldText(QStringLiteral("notes")).size(), notes.size());
    QVERIFY(cursor.fieldText(QStringLiteral("notes")) == notes);
    QCOMPARE(stored(*db_, QStringLiteral("{A}"), QStringLiteral("length(notes)")).toLongLong(),
             qint64(notes.size()));
}

void TestRecordCursor::waitsForTheConnectionLock_data() {
    QTest::addColumn<CursorStep>("step");
    QTest::newRow("save") << CursorStep([](RecordCursor& c) { c.post(); });
    QTest::newRow("discard") << CursorStep([](RecordCursor& c) { c.cancel(); });
    QTest::newRow("re-read") << CursorStep([](RecordCursor& c) { c.refresh(); });
}

void TestRecordCursor::waitsForTheConnectionLock() {
    QFETCH(CursorStep, step);
    RecordCursor cursor(*db_);
    cursor.open(kList);
    cursor.setField(QStringLiteral("notes"), QStringLiteral("x"));
    // done is atomic because the worker writes it while the main thread reads it.
    std::atomic<bool> done = false;
    bool doneWhileHeld = true;
    std::thread worker;
    {
        // The session is held for this block, so the worker's step has to wait for it. After 100
        // ms the step must still be unfinished. It finishes only once the session ends at the
        // close of the block.
        Database::Session held = db_->session();
        worker = std::thread([&] {
            step(cursor);
            done = true;
        });
        QTest::qWait(100);
        doneWhileHeld = done;
    }
    // join waits for the step that ran after the session was released.
    worker.join();
    QVERIFY(!doneWhileHeld);
    QVERIFY(done);
}

QTEST_GUILESS_MAIN(TestRecordCursor)
#include "test_record_cursor.moc"

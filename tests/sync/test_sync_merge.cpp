// The merge rule: a new guid is inserted, a strictly later copy overwrites, anything else is
// left alone; nothing is written for a record that cannot be read.
#include <QJsonObject>
#include <QTest>

#include "i18n/Interface.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "sync/RecordMerge.h"
#include "sync/SyncState.h"
#include "sync/WireTime.h"
#include "tests/support/TestVault.h"
#include "tests/sync/SyncTestUtil.h"

using namespace karvel;
using namespace karvel::sync;

namespace {

// The guid shared by the local copy and the incoming copy in the rule cases, so both refer to the
// same record.
const QString kGuid = QStringLiteral("{0000-MERGE}");

// Builds a complete incoming record. Every vault column holds "<name> in", so stored values show
// whether they came from the peer. The inserts after the loop win for any name they share with it.
QJsonObject incoming(const QString& guid, const QString& updatedAt, bool deleted = false) {
    QJsonObject o;
    for (const QString& name : test::kVaultColumns) o.insert(name, name + QStringLiteral(" in"));
    for (const char* flag : {"field1_mask", "field2_mask", "field3_mask", "field4_mask"})
        o.insert(QLatin1String(flag), true);
    o.insert(QStringLiteral("guid"), guid);
    o.insert(QStringLiteral("deleted"), deleted);
    o.insert(QStringLiteral("created_at"), QStringLiteral("2020-01-02 03:04:05"));
    o.insert(QStringLiteral("updated_at"), updatedAt);
    o.insert(QStringLiteral("deleted_at"), QStringLiteral("1900-01-01 00:00:01"));
    // A text that is not a date. insertedRowHoldsEveryValue expects the stored synced_at to be the
    // local time of the merge, which shows this member is not taken.
    o.insert(QStringLiteral("synced_at"), QStringLiteral("never read"));
    return o;
}

}  // namespace

class TestSyncMerge : public QObject {
    Q_OBJECT
  private slots:
    // The log lines and errors pinned here are the English ones.
    void initTestCase() { installLanguage(LangEN); }
    void init();
    void cleanup();
    void rule_data();
    void rule();
    void insertedRowHoldsEveryValue();
    void unreadableRecordWritesNothing_data();
    void unreadableRecordWritesNothing();
    void valuesAreBoundNotSpliced();

  private:
    std::unique_ptr<test::TestVault> vault_;
    std::unique_ptr<Database> db_;
};

// Every slot gets a fresh, empty vault with the database opened on it.
void TestSyncMerge::init() {
    vault_ = std::make_unique<test::TestVault>();
    db_ = std::make_unique<Database>();
    vault_->create(*db_);
}

// The database is closed before its vault is removed.
void TestSyncMerge::cleanup() {
    db_.reset();
    vault_.reset();
}

void TestSyncMerge::rule_data() {
    // An invalid QVariant means no local copy at all. QVariant(QString()) is valid, so that row
    // stores a local copy whose updated_at is empty.
    QTest::addColumn<QVariant>("local");  // updated_at of the local copy; invalid: none
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("status");
    QTest::newRow("new guid") << QVariant() << "2024-03-05 12:00:00"
                              << "inserted";
    // The local copy has .000 milliseconds and the remote has none. They are still equal, so the
    // comparison is on time values, not on text.
    QTest::newRow("equal") << QVariant(QStringLiteral("2024-03-05 12:00:00.000"))
                           << "2024-03-05 12:00:00"
                           << "ignored";
    QTest::newRow("remote one second later")
        << QVariant(QStringLiteral("2024-03-05 12:00:00")) << "2024-03-05 12:00:01"
        << "updated";
    QTest::newRow("remote earlier")
        << QVariant(QStringLiteral("2024-03-05 12:00:00")) << "2024-03-04 23:59:59"
        << "ignored";
    // The local copy is 567 ms later than the remote one, so the remote copy is not strictly later
    // and is ignored.
    QTest::newRow("local milliseconds later")
        << QVariant(QStringLiteral("2024-03-05 12:00:00.567")) << "2024-03-05 12:00:00"
        << "ignored";
    // As texts "2024.03.05" sorts after "2024-03-05"; as date-times it is an hour earlier.
    QTest::newRow("compared as date-times")
        << QVariant(QStringLiteral("2024-03-05 12:00:00")) << "2024.03.05 11:00:00"
        << "ignored";
    // A local copy with an empty time stamp loses to any readable remote date.
    QTest::newRow("local missing time stamp") << QVariant(QString()) << "2000-01-01 00:00:00"
                                              << "updated";
}

void TestSyncMerge::rule() {
    QFETCH(QVariant, local);
    QFETCH(QString, remote);
    QFETCH(QString, status);
    // Only the "new guid" row skips this step and leaves the table empty.
    if (local.isValid()) {
        test::insertRecord(*db_, kGuid, local.toString(),
                           {{QStringLiteral("notes"), QStringLiteral("local notes")}});
    }
    SyncCounters counters;
    QStringList log;
    // The sink keeps the line text and ignores the level, so the checks below can read the whole
    // log.
    const LogSink sink = [&log](const QString& line, LogLevel) { log.append(line); };

    QCOMPARE(HandleRecordSync(*db_, incoming(kGuid, remote), counters, sink), status);

    // total counts every handled record. Exactly one of the inserted, updated and ignored counters
    // follows the status.
    QCOMPARE(counters.total.load(), 1);
    QCOMPARE(counters.inserted.load(), status == QLatin1String("inserted") ? 1 : 0);
    QCOMPARE(counters.updated.load(), status == QLatin1String("updated") ? 1 : 0);
    QCOMPARE(counters.ignored.load(), status == QLatin1String("ignored") ? 1 : 0);
    const QString notes = test::column(*db_, kGuid, QStringLiteral("notes")).toString();
    // Ignored keeps the local notes. Inserted and updated both store the incoming "notes in".
    QCOMPARE(notes, status == QLatin1String("ignored") ? QStringLiteral("local notes")
                                                       : QStringLiteral("notes in"));
    // Exactly one row in every case: an update overwrites and never adds a second row.
    QCOMPARE(test::recordCount(*db_), qint64(1));
    QCOMPARE(log.first(), QStringLiteral("Client: ") + kGuid);
    QCOMPARE(log.last(), QStringLiteral("Client S: Record %1: %2").arg(kGuid, status));
    // Both the local and the incoming notes contain the word "notes", so this checks that no
    // record contents reach the log.
    for (const QString& line : log)
        QVERIFY2(!line.contains(QLatin1String("notes")), qPrintable(line));
}

void TestSyncMerge::insertedRowHoldsEveryValue() {
    SyncCounters counters;
    // Taken before the merge, so the stored synced_at must fall between this and a second reading
    // taken after it.
    const QString before = boundText(nowLocal());
    QCOMPARE(HandleRecordSync(*db_, incoming(kGuid, QStringLiteral("2024-03-05 12:00:00"), true),
                              counters, {}),
             QStringLiteral("inserted"));
    const ResultSet row = db_->query(QStringLiteral("SELECT * FROM vault"));
    QCOMPARE(row.rows.size(), qsizetype(1));
    for (const QString& name : {QStringLiteral("category"), QStringLiteral("description"),
                                QStringLiteral("field4_value"), QStringLiteral("notes")}) {
        QCOMPARE(row.value(0, name).toString(), name + QStringLiteral(" in"));
    }
    // A true flag is stored as 1, and the deleted flag from incoming(..., true) as 1 too.
    QCOMPARE(row.value(0, QStringLiteral("field1_mask")).toInt(), 1);
    QCOMPARE(row.value(0, QStringLiteral("deleted")).toInt(), 1);
    // Dates are stored with .000 milliseconds added to the text that was sent.
    QCOMPARE(row.value(0, QStringLiteral("created_at")).toString(),
             QStringLiteral("2020-01-02 03:04:05.000"));
    QCOMPARE(row.value(0, QStringLiteral("updated_at")).toString(),
             QStringLiteral("2024-03-05 12:00:00.000"));
    QCOMPARE(row.value(0, QStringLiteral("deleted_at")).toString(),
             QStringLiteral("1900-01-01 00:00:01.000"));
    const QString synced = row.value(0, QStringLiteral("synced_at")).toString();
    // The bounds are compared as text, which relies on boundText giving the same fixed-width form
    // the column holds.
    QVERIFY2(synced >= before && synced <= boundText(nowLocal()), qPrintable(synced));

    // A later copy that is not deleted brings the record back, every column overwritten.
    QJsonObject later = incoming(kGuid, QStringLiteral("2024-03-06 00:00:00"));
    later.insert(QStringLiteral("notes"), QStringLiteral("second"));
    later.insert(QStringLiteral("field1_mask"), false);
    // 2024-03-06 00:00:00 is strictly later than the stored 2024-03-05 12:00:00, so this copy
    // overwrites the row.
    QCOMPARE(HandleRecordSync(*db_, later, counters, {}), QStringLiteral("updated"));
    // Flags are overwritten too: deleted drops back to 0, and the false mask is stored as 0.
    QCOMPARE(test::column(*db_, kGuid, QStringLiteral("deleted")).toInt(), 0);
    QCOMPARE(test::column(*db_, kGuid, QStringLiteral("field1_mask")).toInt(), 0);
    QCOMPARE(test::column(*db_, kGuid, QStringLiteral("notes")).toString(),
             QStringLiteral("second"));
}

void TestSyncMerge::unreadableRecordWritesNothing_data() {
    QTest::addColumn<QString>("member");
    // An undefined value removes the member from the record. Any other value replaces it.
    QTest::addColumn<QJsonValue>("value");  // undefined: the member is removed
    QTest::addColumn<QString>("error");
    QTest::newRow("no updated_at")
        << "updated_at" << QJsonValue(QJsonValue::Undefined) << "Value 'updated_at' not found";
    QTest::newRow("no notes") << "notes" << QJsonValue(QJsonValue::Undefined)
                              << "Value 'notes' not found";
    QTest::newRow("no guid") << "guid" << QJsonValue(QJsonValue::Undefined)
                             << "Value 'guid' not found";
    // Month 13 makes the date unreadable even though its shape is right.
    QTest::newRow("unreadable created_at")
        << "created_at" << QJsonValue(QStringLiteral("2024-13-01"))
        << "Invalid date and time in 'created_at'";
    // An empty text counts as an unreadable date, not as a missing one.
    QTest::newRow("empty deleted_at")
        << "deleted_at" << QJsonValue(QString()) << "Invalid date and time in 'deleted_at'";
    QTest::newRow("flag as object")
        << "deleted" << QJsonValue(QJsonObject()) << "Value 'deleted' is not a flag";
}

void TestSyncMerge::unreadableRecordWritesNothing() {
    QFETCH(QString, member);
    QFETCH(QJsonValue, value);
    QFETCH(QString, error);
    // The local copy is dated 2000, so any readable incoming copy dated 2024 would overwrite it.
    // Notes still reading "kept" at the end prove nothing was written.
    test::insertRecord(*db_, kGuid, QStringLiteral("2000-01-01 00:00:00"),
                       {{QStringLiteral("notes"), QStringLiteral("kept")}});
    // The same broken member is tried against an existing guid (the update path) and a new one
    // (the insert path).
    for (const QString& guid : {kGuid, QStringLiteral("{NEW}")}) {
        QJsonObject record = incoming(guid, QStringLiteral("2024-03-05 12:00:00"));
        if (value.isUndefined()) {
            record.remove(member);
        } else {
            record.insert(member, value);
        }
        SyncCounters counters;
        try {
            HandleRecordSync(*db_, record, counters, {});
            // Reached only if HandleRecordSync returns instead of throwing.
            QFAIL("an unreadable record was merged");
        } catch (const Error& e) {
            QCOMPARE(e.message(), error);
        }
        // Counting happens only after a record has been read, so a rejected record leaves total at
        // 0.
        QCOMPARE(counters.total.load(), 0);
    }
    // Still one row: the broken {NEW} record was not inserted.
    QCOMPARE(test::recordCount(*db_), qint64(1));
    QCOMPARE(test::column(*db_, kGuid, QStringLiteral("notes")).toString(), QStringLiteral("kept"));
}

void TestSyncMerge::valuesAreBoundNotSpliced() {
    // The guid and the notes both hold SQL syntax. Storing them verbatim, with the table still
    // holding its single row, shows the values are passed as bound parameters.
    const QString guid = QStringLiteral("x'); DROP TABLE vault; --");
    QJsonObject record = incoming(guid, QStringLiteral("2024-03-05 12:00:00"));
    record.insert(QStringLiteral("notes"), QStringLiteral("' OR '1'='1"));
    SyncCounters counters;
    QCOMPARE(HandleRecordSync(*db_, record, counters, {}), QStringLiteral("inserted"));
    QCOMPARE(test::column(*db_, guid, QStringLiteral("notes")).toString(),
             QStringLiteral("' OR '1'='1"));
    QCOMPARE(test::recordCount(*db_), qint64(1));
}

QTEST_GUILESS_MAIN(TestSyncMerge)
#include "test_sync_merge.moc"

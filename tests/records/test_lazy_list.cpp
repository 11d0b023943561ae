// The record list read a window at a time: the same rows in the same order as one whole read, the
// count, the selection kept, and the order keys kept right as records change.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QtTest>

#include "RecordsFixture.h"
#include "app/pages/RecordListPage.h"
#include "store/RecordCursor.h"
#include "store/RecordListQuery.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Folds, ties broken by guid, an empty description, deleted records and a rare word.
const QList<Rec> kRecords = {
    {"{0C}", "Mesmo", "Bank", "Web", "", "", "", "", "conta"},
    {"{0A}", "Mesmo", "Bank", "Web", "", "", "", "", "conta"},
    {"{0B}", "Ábaco", "bank", "Web"},
    {"{01}", "abaco", "Email", "Mail", "", "", "", "", "conta"},
    {"{02}", "Banco do João", "Bank", "Web", "", "", "", "", "conta"},
    {"{03}", "banco", "Bank", "Web"},
    {"{04}", "", "Email", "Mail", "", "", "", "", "conta"},
    {"{05}", "Gmail", "Email", "Mail", "", "", "", "", "zebrafish"},
    {"{06}", "gmail", "Email", "Web", "", "", "", "", "conta"},
    {"{07}", "ação", "Bank", "Mail"},
    {"{08}", "zebra", "Bank", "Web", "", "", "", "", "conta"},
    {"{09}", "apagado", "Bank", "Web", "", "", "", "", "conta", 1},
    {"{10}", "outro apagado", "Email", "Web", "", "", "", "", "", 1},
    {"{11}", "Último", "Email", "Mail", "", "", "", "", "conta"},
};

constexpr int kWindow = 2;

QStringList guids(const RecordCursor& cursor) {
    QStringList out;
    for (int row = 0; row < cursor.rowCount(); ++row) out.append(cursor.text(row, "guid"));
    return out;
}

// The rows of the list as one whole read.
QStringList wholeRead(Database& db, const RecordListFilter& filter) {
    const BoundQuery query = buildRecordListQuery(filter);
    RecordCursor whole(db);
    whole.open(query.sql, query.params);
    return guids(whole);
}

void readAll(RecordCursor& cursor) {
    for (int windows = 0; cursor.canFetchMore(); ++windows) {
        QVERIFY(windows < 100);
        cursor.fetchMore();
    }
}

// The window logged in on the records, its list read kWindow rows at a time.
struct LazyApp {
    TestVault vault;
    RecordsApp app{(makeVault(vault, kRecords), vault)};
    LazyApp() { app.window->recordListPage()->cursor().setWindowRows(kWindow); }
};

}  // namespace

class TestLazyList : public QObject {
    Q_OBJECT
  private slots:
    void windowsKeepOrderAndCount_data();
    void windowsKeepOrderAndCount();
    void selectionKeptAcrossWindowsAndEdits();
    void orderKeysFollowChanges_data();
    void orderKeysFollowChanges();
};

void TestLazyList::windowsKeepOrderAndCount_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("listed");
    QTest::newRow("whole list") << QString() << QString() << false << 12;
    QTest::newRow("common word") << QStringLiteral("conta") << QString() << false << 8;
    QTest::newRow("rare word") << QStringLiteral("zebra") << QString() << false << 2;
    QTest::newRow("word too short for the index")
        << QStringLiteral("ba") << QString() << false << 4;
    QTest::newRow("category") << QString() << QStringLiteral("Bank") << false << 6;
    QTest::newRow("deleted ones") << QString() << QString() << true << 2;
}

void TestLazyList::windowsKeepOrderAndCount() {
    QFETCH(QString, search);
    QFETCH(QString, category);
    QFETCH(bool, deleted);
    QFETCH(int, listed);
    LazyApp lazy;
    RecordsApp& app = lazy.app;
    RecordListPage* page = app.window->recordListPage();
    RecordCursor& cursor = page->cursor();
    if (!category.isEmpty()) {
        auto* categories = app.control<QComboBox>("ComboBox_Categories");
        categories->setCurrentIndex(categories->findText(category, Qt::MatchExactly));
    }
    app.control<QCheckBox>("c_show_deleted_003")->setChecked(deleted);
    app.control<QLineEdit>("v_pesquisa")->setText(search);
    page->Refresh_Vault();

    RecordListFilter filter{search, {}, {}, deleted};
    if (!category.isEmpty()) filter.category = category;
    const QStringList expected = wholeRead(app.ctx.db, filter);
    QCOMPARE(expected.size(), listed);
    // The rows up to the record kept chosen (the first) and a window after it, then the rest as
    // the view asks for them.
    auto* grid = app.control<QTableView>("StringGrid_Vault");
    QAbstractItemModel* model = grid->model();
    QVERIFY(cursor.rowCount() >= qMin(listed, kWindow));
    QVERIFY(cursor.rowCount() <= kWindow + 1);
    if (listed > kWindow + 1) QVERIFY(model->canFetchMore({}));
    while (model->canFetchMore({})) model->fetchMore({});
    QCOMPARE(model->rowCount(), listed);
    QCOMPARE(guids(cursor), expected);
    QTRY_COMPARE(app.control<QLabel>("l_records_004")->text(),
                 QStringLiteral("Registos: %1").arg(listed));
    QVERIFY(app.dialogs.messages.isEmpty());
}

void TestLazyList::selectionKeptAcrossWindowsAndEdits() {
    LazyApp lazy;
    RecordsApp& app = lazy.app;
    RecordListPage* page = app.window->recordListPage();
    RecordCursor& cursor = page->cursor();
    page->Refresh_Vault();
    auto* grid = app.control<QTableView>("StringGrid_Vault");
    while (grid->model()->rowCount() < 8) grid->model()->fetchMore({});
    grid->setCurrentIndex(grid->model()->index(7, 0));
    const QString chosen = cursor.text(7, "guid");
    QCOMPARE(cursor.currentRow(), 7);

    // A refresh reads again up to the chosen record, which stays chosen where it was.
    page->Refresh_Vault();
    QCOMPARE(cursor.text(cursor.currentRow(), "guid"), chosen);
    QCOMPARE(cursor.currentRow(), 7);
    QCOMPARE(grid->currentIndex().row(), 7);
    QVERIFY(cursor.canFetchMore());

    // Saved with a description that sorts last: it stays where it is shown and is not read twice.
    cursor.setField(QStringLiteral("description"), QStringLiteral("zzz"));
    cursor.post();
    readAll(cursor);
    QCOMPARE(cursor.rowCount(), 12);
    QCOMPARE(cursor.text(7, "guid"), chosen);
    QCOMPARE(guids(cursor).count(chosen), 1);

    // The next refresh sorts it in its new place, still chosen.
    page->Refresh_Vault();
    readAll(cursor);
    const QStringList expected = wholeRead(app.ctx.db, {});
    QCOMPARE(guids(cursor), expected);
    QCOMPARE(expected.last(), chosen);
    QCOMPARE(cursor.text(cursor.currentRow(), "guid"), chosen);
    QCOMPARE(grid->currentIndex().row(), 11);
}

void TestLazyList::orderKeysFollowChanges_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("olderVault");
    const QStringList changes = {
        QStringLiteral("UPDATE vault SET description = 'Zé' WHERE guid = '{01}'"),
        QStringLiteral("UPDATE vault SET guid = '{00}' WHERE guid = '{0C}'"),
        QStringLiteral("UPDATE vault SET deleted = 1 WHERE guid = '{02}'"),
        QStringLiteral("UPDATE vault SET deleted = 0 WHERE guid = '{09}'"),
        QStringLiteral("DELETE FROM vault WHERE guid IN ('{03}', '{0A}')"),
        QStringLiteral("INSERT INTO vault (guid, description) VALUES ('{20}', 'Banco novo')"),
        QStringLiteral("INSERT OR REPLACE INTO vault (guid, description) VALUES ('{05}', 'b')"),
    };
    for (const QString& change : changes)
        QTest::newRow(qPrintable(change.left(60))) << change << false;
    QTest::newRow("older vault") << changes.first() << true;
    QTest::newRow("older vault, replaced") << changes.last() << true;
}

// Changes made as the sqlcipher shell or a sync merge makes them, by plain statements, before the
// list is read again; an older vault has no order keys at all until its first list.
void TestLazyList::orderKeysFollowChanges() {
    QFETCH(QString, change);
    QFETCH(bool, olderVault);
    TestVault vault;
    makeVault(vault, kRecords);
    Database db;
    db.setConnection(vault.databasePath(), kPassword);
    RecordCursor cursor(db);
    cursor.setWindowRows(kWindow);
    const BoundQuery list = buildRecordListQuery({});
    cursor.open(list);
    QVERIFY(cursor.canFetchMore());
    if (olderVault) {
        for (const char* sql :
             {"DROP TRIGGER vault_order_update", "DROP TRIGGER vault_order_replace",
              "DROP TABLE vault_order", "DROP TABLE vault_order_state",
              "DROP TRIGGER vault_search_insert", "DROP TRIGGER vault_search_update",
              "DROP TRIGGER vault_search_delete"})
            db.exec(QString::fromLatin1(sql));
    }
    db.exec(change);
    cursor.open(list);
    QVERIFY(cursor.canFetchMore());
    readAll(cursor);
    QCOMPARE(guids(cursor), wholeRead(db, {}));
    QCOMPARE(cursor.countRows(), qint64(cursor.rowCount()));
    // The key's table mirrors the vault row for row.
    QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM vault_order o LEFT JOIN vault v ON "
                                     "v.rowid = o.id WHERE v.rowid IS NULL OR o.row_deleted IS NOT "
                                     "v.deleted OR o.sort_guid IS NOT v.guid"))
                 .rows.at(0)
                 .at(0)
                 .toInt(),
             0);
    db.close();
}

QTEST_MAIN(TestLazyList)
#include "test_lazy_list.moc"

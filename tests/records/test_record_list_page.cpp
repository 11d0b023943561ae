// Tab_Main on the real window: the list, its filters, the search timer and the failure path.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <cmath>

#include "app/pages/RecordListPage.h"
#include "i18n/Interface.h"
#include "store/RecordCursor.h"
#include "tests/records/RecordsFixture.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// The fourth record is marked deleted, so only three records are live. "Bank" and "bank" differ
// only in case, and two live records share the type "Web". These values let the filters be checked
// for case-sensitive matching and for combining with each other.
const QList<Rec> kRecords = {
    {.guid = QStringLiteral("{1}"),
     .description = QStringLiteral("Gmail"),
     .category = QStringLiteral("Email"),
     .type = QStringLiteral("Web"),
     .notes = QStringLiteral("conta pessoal")},
    {.guid = QStringLiteral("{2}"),
     .description = QStringLiteral("banco"),
     .category = QStringLiteral("Bank")},
    {.guid = QStringLiteral("{3}"),
     .description = QStringLiteral("Banco do João"),
     .category = QStringLiteral("bank"),
     .type = QStringLiteral("Web")},
    {.guid = QStringLiteral("{4}"),
     .description = QStringLiteral("antigo"),
     .category = QStringLiteral("Bank"),
     .deleted = 1},
};

// The lookup is exact and case-sensitive, so "Bank" and "bank" are separate entries. Requiring an
// index above 0 rejects a missing entry (-1) as well as entry 0, the heading entry such as
// "Categorias" that stands for no filter.
void selectEntry(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY(index > 0);
    combo->setCurrentIndex(index);
}

}  // namespace

class TestRecordListPage : public QObject {
    Q_OBJECT
  private slots:
    // Tests that pin English texts choose English; the next one starts in Portuguese again.
    void cleanup() { installLanguage(LangPT); }
    void listAfterLogin();
    void emptyVault();
    void filtersAndSwitch();
    // Typing must not query on every key; the search timer should produce a single refresh once
    // the typing stops.
    void searchRunsOnceAfterTyping();
    // Each row gives the typed text and the exact list expected, in order, for foldedSearch to
    // fetch.
    void foldedSearch_data();
    void foldedSearch();
    void failingQueryClosesAndReopens();
    void selectionMovesTheCursor();
    void toolIcons();
    void debugSwitchShowsEditorMetadata();
    void filterRowSplitAfterLogin();
};

void TestRecordListPage::listAfterLogin() {
    TestVault vault;
    makeVault(vault, kRecords);
    RecordsApp app(vault);
    // The expected order ignores case: "banco" sorts before "Banco …", and both sort before the
    // Email record. The deleted "antigo" is left out.
    QCOMPARE(listedDescriptions(app), (QStringList{"banco", "Banco do João", "Gmail"}));
    QCOMPARE(app.control<QLabel>("l_records_004")->text(), QStringLiteral("Registos: 3"));
    auto* grid = app.control<QTableView>("StringGrid_Vault");
    QCOMPARE(grid->model()->columnCount(), 1);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
    // The only column is expected to stretch over the whole viewport width.
    QCOMPARE(grid->columnWidth(0), grid->viewport()->width());
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    // After login the first row is already current, so b_edit has a record to open.
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(app.control<QComboBox>("ComboBox_Categories")->currentText(),
             QStringLiteral("Categorias"));
    QCOMPARE(app.control<QComboBox>("ComboBox_Types")->currentText(), QStringLiteral("Tipos"));
    // Category lists hold deleted records' values too, in byte order.
    auto* categories = app.control<QComboBox>("ComboBox_Categories");
    QStringList entries;
    for (int i = 0; i < categories->count(); ++i) entries.append(categories->itemText(i));
    // Byte order puts capitals first: 'B' (0x42) and 'E' (0x45) sort before 'b' (0x62). "Bank"
    // appears once, although a live record and a deleted one both carry it.
    QCOMPARE(entries, (QStringList{"Categorias", "Bank", "Email", "bank"}));
    QVERIFY(app.dialogs.messages.isEmpty());
}

void TestRecordListPage::emptyVault() {
    TestVault vault;
    makeVault(vault, {});
    RecordsApp app(vault);
    app.control<QCheckBox>("c_debug_009")->setChecked(true);
    // The first refresh runs in Portuguese. Only the second one, after the switch to English,
    // produces the log text checked below.
    app.window->recordListPage()->Refresh_Vault();
    QCOMPARE(listedDescriptions(app), QStringList());
    QCOMPARE(app.control<QLabel>("l_records_004")->text(), QStringLiteral("Registos: 0"));
    installLanguage(LangEN);
    app.window->recordListPage()->Refresh_Vault();
    const QString log = app.control<QPlainTextEdit>("Memo_Log")->toPlainText();
    QVERIFY(log.endsWith(QStringLiteral("No records found.")));
    // The logged query sorts on the folded description and breaks ties by guid.
    QVERIFY(log.contains(QStringLiteral("order by karvel_fold(description), guid")));
    // b_edit on an empty list does nothing.
    app.click("b_edit");
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
}

void TestRecordListPage::filtersAndSwitch() {
    TestVault vault;
    makeVault(vault, kRecords);
    RecordsApp app(vault);
    auto* categories = app.control<QComboBox>("ComboBox_Categories");
    auto* types = app.control<QComboBox>("ComboBox_Types");
    selectEntry(categories, QStringLiteral("Bank"));
    // "antigo" also has the category "Bank" but is deleted, so only "banco" is listed.
    QCOMPARE(listedDescriptions(app), QStringList{"banco"});
    selectEntry(categories, QStringLiteral("bank"));
    QCOMPARE(listedDescriptions(app), QStringList{"Banco do João"});
    // CornerButton4 is expected to reset the category filter to its heading entry, so all three
    // live records return.
    app.click("CornerButton4");
    QCOMPARE(categories->currentIndex(), 0);
    QCOMPARE(listedDescriptions(app).size(), 3);

    selectEntry(types, QStringLiteral("Web"));
    QCOMPARE(listedDescriptions(app), (QStringList{"Banco do João", "Gmail"}));
    // The search text is in capitals and has no accent, yet it should still find the accented
    // description.
    app.control<QLineEdit>("v_pesquisa")->setText(QStringLiteral("JOAO"));
    // The refresh is called directly, so the test does not depend on the search timer.
    app.window->recordListPage()->Refresh_Vault();
    QCOMPARE(listedDescriptions(app), QStringList{"Banco do João"});
    app.click("CornerButton1");
    QCOMPARE(app.control<QLineEdit>("v_pesquisa")->text(), QString());
    // Two records remain, not three, because the "Web" type filter is still selected.
    QCOMPARE(listedDescriptions(app).size(), 2);
    app.click("CornerButton2");
    QCOMPARE(types->currentIndex(), 0);

    app.control<QCheckBox>("c_show_deleted_003")->setChecked(true);
    // With deleted records shown, the list holds only the deleted record, and the count label
    // follows it.
    QCOMPARE(listedDescriptions(app), QStringList{"antigo"});
    QCOMPARE(app.control<QLabel>("l_records_004")->text(), QStringLiteral("Registos: 1"));
    app.control<QCheckBox>("c_show_deleted_003")->setChecked(false);
    QCOMPARE(listedDescriptions(app).size(), 3);
    QVERIFY(app.dialogs.messages.isEmpty());
}

void TestRecordListPage::searchRunsOnceAfterTyping() {
    TestVault vault;
    makeVault(vault, kRecords);
    RecordsApp app(vault);
    // The spy counts vaultRefreshed emissions, and each emission stands for one refresh of the
    // list.
    QSignalSpy refreshes(app.window->recordListPage(), &RecordListPage::vaultRefreshed);
    auto* search = app.control<QLineEdit>("v_pesquisa");
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("gma"));
    // No refresh may run while keys are still arriving, so the list still shows all three records.
    QCOMPARE(refreshes.count(), 0);
    QCOMPARE(listedDescriptions(app).size(), 3);
    // QTRY_COMPARE polls until the delayed refresh arrives. The count must be exactly one, not one
    // per key typed.
    QTRY_COMPARE(refreshes.count(), 1);
    QCOMPARE(listedDescriptions(app), QStringList{"Gmail"});
    // Waiting a further 200 ms proves the timer does not fire again on its own.
    QTest::qWait(200);
    QCOMPARE(refreshes.count(), 1);
}

void TestRecordListPage::foldedSearch_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    // Folded order ignores case and accents. "abacate" comes before "Ábaco" because, after "abac",
    // 'a' sorts before 'o'. "ÂNGELA CAPS" comes before "Ângela Marques" because 'c' sorts before
    // 'm'.
    QTest::newRow("nothing typed: folded order")
        << QString()
        << QStringList{"abacate", "Ábaco", "ÂNGELA CAPS", "Ângela Marques", "Évora", "Zebra"};
    QTest::newRow("plain letters find accents")
        << QStringLiteral("angela") << QStringList{"ÂNGELA CAPS", "Ângela Marques"};
    QTest::newRow("accents typed in capitals") << QStringLiteral("ÉVORA") << QStringList{"Évora"};
    // The percent sign matches any run of characters: "ab" + "a" + "c" fits both "abacate" and
    // "abaco".
    QTest::newRow("percent") << QStringLiteral("ab%c") << QStringList{"abacate", "Ábaco"};
}

void TestRecordListPage::foldedSearch() {
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    TestVault vault;
    makeVault(vault,
              {{.guid = QStringLiteral("{1}"), .description = QStringLiteral("Zebra")},
               {.guid = QStringLiteral("{2}"), .description = QStringLiteral("Ângela Marques")},
               {.guid = QStringLiteral("{3}"), .description = QStringLiteral("Évora")},
               {.guid = QStringLiteral("{4}"), .description = QStringLiteral("Ábaco")},
               {.guid = QStringLiteral("{5}"), .description = QStringLiteral("ÂNGELA CAPS")},
               {.guid = QStringLiteral("{6}"), .description = QStringLiteral("abacate")}});
    RecordsApp app(vault);
    QSignalSpy refreshes(app.window->recordListPage(), &RecordListPage::vaultRefreshed);
    auto* search = app.control<QLineEdit>("v_pesquisa");
    search->setFocus();
    // A space is appended so that even the empty row sends a key and starts the timer. The first
    // row's six-entry result shows that a lone space filters nothing.
    QTest::keyClicks(search, typed + QStringLiteral(" "));
    QTRY_COMPARE(refreshes.count(), 1);
    QCOMPARE(listedDescriptions(app), listed);
    QVERIFY(app.dialogs.messages.isEmpty());
}

void TestRecordListPage::failingQueryClosesAndReopens() {
    TestVault vault;
    makeVault(vault, kRecords);
    RecordsApp app(vault);
    app.control<QCheckBox>("c_debug_009")->setChecked(true);
    // Renaming the table makes the next list query fail with "no such table".
    app.ctx.db.exec(QStringLiteral("ALTER TABLE vault RENAME TO vault_away"));
    installLanguage(LangEN);
    app.window->recordListPage()->Refresh_Vault();
    const QString expected = QStringLiteral("Error query the table - no such table: vault");
    QCOMPARE(app.dialogs.messages, QStringList{expected});
    QVERIFY(app.control<QPlainTextEdit>("Memo_Log")->toPlainText().endsWith(expected));
    QVERIFY(!app.ctx.db.isOpen());
    // The list is left empty, as the failed query left the cursor; the next statement opens the
    // connection again.
    QCOMPARE(listedDescriptions(app), QStringList());
    // This statement runs on the closed connection, and the check after it expects the connection
    // to be open again.
    app.ctx.db.exec(QStringLiteral("ALTER TABLE vault_away RENAME TO vault"));
    QVERIFY(app.ctx.db.isOpen());
    app.control<QLineEdit>("v_pesquisa")->setText(QStringLiteral("gmail"));
    app.window->recordListPage()->Refresh_Vault();
    // The count stays at one, so the successful refresh raises no new dialog.
    QCOMPARE(app.dialogs.messages.size(), 1);
    QCOMPARE(listedDescriptions(app), QStringList{"Gmail"});
}

void TestRecordListPage::selectionMovesTheCursor() {
    TestVault vault;
    makeVault(vault, kRecords);
    RecordsApp app(vault);
    auto* grid = app.control<QTableView>("StringGrid_Vault");
    // In sorted order, row 2 is the Email record.
    const QRect row2 = grid->visualRect(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row2.center());
    // A single click only moves the cursor and leaves the main page in place.
    QCOMPARE(app.window->recordListPage()->cursor().currentRow(), 2);
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row2.center());
    // A double click opens the editor on the record at the cursor.
    QCOMPARE(app.page(), QStringLiteral("Tab_Edit"));
    QCOMPARE(app.control<QLineEdit>("description")->text(), QStringLiteral("Gmail"));
    QCOMPARE(app.control<QComboBox>("ComboBox_Categories_Edit")->currentText(),
             QStringLiteral("Email"));
}

void TestRecordListPage::toolIcons() {
    TestVault vault;
    makeVault(vault, kRecords);
    RecordsApp app(vault);
    app.click("b5_sync");
    QCOMPARE(app.page(), QStringLiteral("Tab_Sync"));
    app.window->Change_2_Main_Tab();
    app.click("B_Debug");
    QCOMPARE(app.page(), QStringLiteral("Tab_Debug"));
    app.window->Change_2_Main_Tab();
    app.click("B_Help_Main");
    QCOMPARE(app.page(), QStringLiteral("Tab_Intro"));
    // After help opens, lastTab still names the main page.
    QCOMPARE(app.window->lastTab()->objectName(), QStringLiteral("Tab_Main"));
}

void TestRecordListPage::debugSwitchShowsEditorMetadata() {
    TestVault vault;
    makeVault(vault, kRecords);
    RecordsApp app(vault);
    installLanguage(LangEN);
    // b_edit opens the current row, row 0, which is "banco" with guid "{2}".
    app.click("b_edit");
    QCOMPARE(app.page(), QStringLiteral("Tab_Edit"));
    // The metadata labels stay hidden until the debug switch is turned on.
    QVERIFY(!app.control("l_guid")->isVisible());
    QVERIFY(!app.control("l_created_at")->isVisible());
    app.control<QCheckBox>("c_debug_009")->setChecked(true);
    QVERIFY(app.control("l_guid")->isVisible());
    QVERIFY(app.control("Layout_Metadata")->isVisible());
    QCOMPARE(app.control<QLabel>("l_guid")->text(), QStringLiteral("{2}"));
    QCOMPARE(app.control<QLabel>("l_updated_at")->text(),
             QStringLiteral("updated: 02-01-2025 03:04:05"));
    QCOMPARE(app.control<QLabel>("l_deleted_at")->text(),
             QStringLiteral("Deleted: 01-01-1900 00:00:01"));
    // Only the prefix of the created label is compared, not its time stamp.
    QVERIFY(app.control<QLabel>("l_created_at")->text().startsWith(QStringLiteral("Created: ")));
    app.control<QCheckBox>("c_debug_009")->setChecked(false);
    QVERIFY(!app.control("l_synced_at")->isVisible());
}

void TestRecordListPage::filterRowSplitAfterLogin() {
    TestVault vault;
    makeVault(vault, kRecords);
    RecordsApp app(vault);
    const auto width = [&app](const char* name) { return app.control(name)->width(); };
    // Each filter half gets an equal share of the group width, minus both fixed parts and 16. For
    // example, with widths 600, 80 and 80: (600 − 80 − 80 − 16) / 2 = 212. std::lrint rounds a
    // half such as 211.5 to the nearest even integer, 212.
    const int expected = int(std::lrint(
        (width("Layout_Grupos") - width("Layout_Tipos_C") - width("Layout_Categorias_C") - 16) /
        2.0));
    // This guards against layouts that have not been sized yet, where every width would be near
    // zero.
    QVERIFY(expected > 100);
    QCOMPARE(width("Layout_Tipos"), expected);
    QCOMPARE(width("Layout_Categorias"), expected);
}

// QTEST_MAIN creates a full application object, which the widgets under test need.
QTEST_MAIN(TestRecordListPage)
#include "test_record_list_page.moc"

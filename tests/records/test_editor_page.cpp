// Tab_Edit on the real window: add, edit, save, discard, delete and leave, the hiding of the second
// value, the field actions and the generator.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/pages/EditorPage.h"
#include "app/pages/RecordListPage.h"
#include "i18n/Interface.h"
#include "store/RecordCursor.h"
#include "tests/records/RecordsFixture.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Gmail fills all four values except the fourth, and has notes. Banco has only a second value, and
// its second label is "Utilizador" instead of the default "Password:". Tests below depend on both
// records.
const QList<Rec> kRecords = {
    {.guid = QStringLiteral("{1}"),
     .description = QStringLiteral("Gmail"),
     .category = QStringLiteral("Email"),
     .type = QStringLiteral("Web"),
     .value1 = QStringLiteral("eu@gmail.com"),
     .value2 = QStringLiteral("s3cr3t!"),
     .value3 = QStringLiteral("HTTPS://Mail.Google.COM/Inbox"),
     .notes = QStringLiteral("pessoal")},
    {.guid = QStringLiteral("{2}"),
     .description = QStringLiteral("Banco"),
     .category = QStringLiteral("Bank"),
     .type = QStringLiteral("Web"),
     .value2 = QStringLiteral("1234"),
     .label2 = QStringLiteral("Utilizador")},
};

// Reads through the window's own database connection, so it sees what the window has written.
QVariant stored(RecordsApp& app, const QString& guid, const QString& column) {
    return karvel::test::stored(app.ctx.db, guid, column);
}

// Counts every row, deleted ones and the blank row that b_add inserts included.
int recordCount(RecordsApp& app) {
    return app.ctx.db.query(QStringLiteral("select count(*) from vault")).rows.at(0).at(0).toInt();
}

// Opens the editor on the listed record with this description.
void editRecord(RecordsApp& app, const QString& description) {
    // The row in listedDescriptions is the grid row. A failing QVERIFY here only leaves this
    // helper, and the calling test goes on.
    const int row = listedDescriptions(app).indexOf(description);
    QVERIFY(row >= 0);
    app.control<QTableView>("StringGrid_Vault")->selectRow(row);
    app.click("b_edit");
    QCOMPARE(app.page(), QStringLiteral("Tab_Edit"));
}

// The box gets focus first, so focus rules such as the hiding of the second value apply. The keys
// go in at the current cursor position.
void typeInto(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClicks(box, text);
}

// Registered as the http and https handler in openUrl, so opening a URL records it here instead of
// starting a browser. The slot name must match the "open" string given to setUrlHandler.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

// Each test gets a new vault and a new logged-in window from init, and cleanup removes them, so
// tests share no records or dialog state.
class TestEditorPage : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void addThenLeaveRemovesTheEmptyRecord();
    void addNeedsADescription();
    void addUnderACategoryFilter();
    void addWithPlaceholdersNamesTheEmptyValues();
    void failingAddStaysOnTheList();
    void leaveWithChanges_data();
    void leaveWithChanges();
    void changeOnlyTheCategory();
    void clearedRecordIsRemovedForGood();
    void saveAndDiscard();
    void deleteAsks();
    void hidingFollowsTheFocus();
    void copyButtonsCopyTheFullText();
    void openUrl_data();
    void openUrl();
    void generateButton();
    void generatorWithoutClassesLeavesTheRecord();
    void idleLockKeepsThePendingEdit();
    void notesOfMegabytes();
    void notesSizeTheScrollArea();

  private:
    std::unique_ptr<TestVault> vault_;
    std::unique_ptr<RecordsApp> app_;
};

void TestEditorPage::init() {
    vault_ = std::make_unique<TestVault>();
    makeVault(*vault_, kRecords);
    app_ = std::make_unique<RecordsApp>(*vault_);
}

// The window goes before the vault it uses.
void TestEditorPage::cleanup() {
    // A test that pins English texts chose English; the next one starts in Portuguese again.
    installLanguage(LangPT);
    app_.reset();
    vault_.reset();
}

void TestEditorPage::addThenLeaveRemovesTheEmptyRecord() {
    RecordsApp& app = *app_;
    app.click("b_add");
    QCOMPARE(app.page(), QStringLiteral("Tab_Edit"));
    QCOMPARE(QApplication::focusWidget(), app.control("description"));
    // Pressing b_add has already inserted a blank row, so the vault holds three rows while the
    // cursor holds only that one.
    QCOMPARE(recordCount(app), 3);
    RecordCursor& cursor = app.window->recordListPage()->cursor();
    QCOMPARE(cursor.rowCount(), 1);
    const QString guid = cursor.fieldText(QStringLiteral("guid"));
    // The guid is in braced form: 36 characters plus two braces.
    QCOMPARE(guid.size(), 38);
    // A new record starts with the same default labels that Rec uses.
    for (const auto& [box, label] : {std::pair{"field1_label", "User:"},
                                     {"field2_label", "Password:"},
                                     {"field3_label", "url:"},
                                     {"field4_label", "other:"}})
        QCOMPARE(app.control<QLineEdit>(box)->text(), QLatin1String(label));
    // Labels alone do not make a record.
    app.click("Exit_Tab_Edit");
    // Leaving an untouched new record asks nothing and deletes its row, so the count goes back to
    // 2 and the guid is gone.
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
    QVERIFY(app.dialogs.questions.isEmpty());
    QCOMPARE(recordCount(app), 2);
    QVERIFY(stored(app, guid, QStringLiteral("guid")).isNull());
    QCOMPARE(listedDescriptions(app), (QStringList{"Banco", "Gmail"}));
}

void TestEditorPage::addNeedsADescription() {
    RecordsApp& app = *app_;
    app.click("b_add");
    // Messages that b_add itself may show (an empty category or type not found in a list) are
    // cleared, so only the description message is counted.
    app.dialogs.messages.clear();
    typeInto(app.control("field1_value"), QStringLiteral("x"));
    app.click("Exit_Tab_Edit");
    QCOMPARE(app.dialogs.messages, QStringList{"Indique a descrição"});
    QCOMPARE(app.page(), QStringLiteral("Tab_Edit"));
    QCOMPARE(QApplication::focusWidget(), app.control("description"));
    // Save refuses too: a second message appears and the cursor stays in Edit.
    app.click("b_save");
    QCOMPARE(app.dialogs.messages.size(), 2);
    QCOMPARE(app.window->recordListPage()->cursor().state(), RecordCursor::State::Edit);
}

void TestEditorPage::addUnderACategoryFilter() {
    RecordsApp& app = *app_;
    auto* filter = app.control<QComboBox>("ComboBox_Categories");
    filter->setCurrentIndex(filter->findText(QStringLiteral("Bank")));
    app.click("b_add");
    // No record has an empty type, so the type list cannot show the empty value.
    QCOMPARE(app.dialogs.messages, QStringList{"Valor \"\" não encontrado na lista."});
    // The new record takes the filter's category, and it is already stored in the inserted row.
    // Only the type message appears, because "Bank" is in the category list.
    QCOMPARE(app.control<QComboBox>("ComboBox_Categories_Edit")->currentText(),
             QStringLiteral("Bank"));
    const QString guid = app.window->recordListPage()->cursor().fieldText(QStringLiteral("guid"));
    QCOMPARE(stored(app, guid, QStringLiteral("category")).toString(), QStringLiteral("Bank"));
    typeInto(app.control("description"), QStringLiteral("Cartao"));
    // The dialog stub pops this answer for the next question, so "Yes" saves on leaving.
    app.dialogs.answers.enqueue(true);
    app.click("Exit_Tab_Edit");
    QCOMPARE(app.dialogs.questions, QStringList{"Deseja gravar as alterações?"});
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
    QCOMPARE(filter->currentText(), QStringLiteral("Bank"));
    QCOMPARE(listedDescriptions(app), (QStringList{"Banco", "Cartao"}));
    QCOMPARE(stored(app, guid, QStringLiteral("description")).toString(), QStringLiteral("Cartao"));
    // The stored timestamp carries fractional seconds.
    QVERIFY(stored(app, guid, QStringLiteral("updated_at")).toString().contains(QLatin1Char('.')));
}

void TestEditorPage::addWithPlaceholdersNamesTheEmptyValues() {
    RecordsApp& app = *app_;
    installLanguage(LangEN);
    // With both category and type empty and absent from their lists, there is one message per
    // list, in English after installLanguage.
    app.click("b_add");
    QCOMPARE(app.dialogs.messages,
             QStringList(2, QStringLiteral("Value \"\" not found in the ComboBox.")));
    const QString guid = app.window->recordListPage()->cursor().fieldText(QStringLiteral("guid"));
    QCOMPARE(stored(app, guid, QStringLiteral("category")).toString(), QString());
    QCOMPARE(stored(app, guid, QStringLiteral("type")).toString(), QString());
    // Once a record has empty ones, the lists hold the empty value and nothing is said.
    app.click("Exit_Tab_Edit");
    // A record with empty category and type puts the empty value into both lists, so the next add
    // shows nothing.
    insertRecord(app.ctx.db, {.guid = QStringLiteral("{3}"), .description = QStringLiteral("x")});
    app.dialogs.messages.clear();
    app.click("b_add");
    QCOMPARE(app.dialogs.messages, QStringList());
}

void TestEditorPage::failingAddStaysOnTheList() {
    RecordsApp& app = *app_;
    // The trigger makes every insert fail. The message carries SQLite's text "refused", the page
    // stays on the list and the window's connection ends up closed.
    app.ctx.db.exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON vault BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    installLanguage(LangEN);
    app.click("b_add");
    QCOMPARE(app.dialogs.messages, QStringList{"Error adding a record - refused"});
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
    QVERIFY(!app.ctx.db.isOpen());
    QCOMPARE(recordCount(app), 2);
}

void TestEditorPage::leaveWithChanges_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestEditorPage::leaveWithChanges() {
    QFETCH(bool, answer);
    RecordsApp& app = *app_;
    editRecord(app, QStringLiteral("Gmail"));
    // setFocus leaves the cursor at the end of the line edit, which gives "Gmail 2". The notes
    // need moveCursor(End), since a plain text edit starts at the beginning.
    typeInto(app.control("description"), QStringLiteral(" 2"));
    app.control<QPlainTextEdit>("notes")->moveCursor(QTextCursor::End);
    typeInto(app.control("notes"), QStringLiteral(" e trabalho"));
    app.dialogs.answers.enqueue(answer);
    app.click("Exit_Tab_Edit");
    QCOMPARE(app.dialogs.questions, QStringList{"Deseja gravar as alterações?"});
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
    QCOMPARE(app.window->recordListPage()->cursor().state(), RecordCursor::State::Browse);
    const QString updated =
        stored(app, QStringLiteral("{1}"), QStringLiteral("updated_at")).toString();
    if (answer) {
        QCOMPARE(stored(app, QStringLiteral("{1}"), QStringLiteral("description")).toString(),
                 QStringLiteral("Gmail 2"));
        QCOMPARE(stored(app, QStringLiteral("{1}"), QStringLiteral("notes")).toString(),
                 QStringLiteral("pessoal e trabalho"));
        // "Yes" stores both texts and replaces the updated_at that Rec set; "No" keeps both and
        // reopening shows the stored values.
        QVERIFY(updated != QStringLiteral("2025-01-02 03:04:05.678"));
        QCOMPARE(listedDescriptions(app), (QStringList{"Banco", "Gmail 2"}));
    } else {
        QCOMPARE(stored(app, QStringLiteral("{1}"), QStringLiteral("description")).toString(),
                 QStringLiteral("Gmail"));
        QCOMPARE(updated, QStringLiteral("2025-01-02 03:04:05.678"));
        QCOMPARE(listedDescriptions(app), (QStringList{"Banco", "Gmail"}));
        editRecord(app, QStringLiteral("Gmail"));
        QCOMPARE(app.control<QLineEdit>("description")->text(), QStringLiteral("Gmail"));
        QCOMPARE(app.control<QPlainTextEdit>("notes")->toPlainText(), QStringLiteral("pessoal"));
    }
}

void TestEditorPage::changeOnlyTheCategory() {
    RecordsApp& app = *app_;
    auto* filter = app.control<QComboBox>("ComboBox_Categories");
    filter->setCurrentIndex(filter->findText(QStringLiteral("Email")));
    editRecord(app, QStringLiteral("Gmail"));
    auto* category = app.control<QComboBox>("ComboBox_Categories_Edit");
    // Typed text stays as typed, even where a listed value differs only in case.
    category->lineEdit()->selectAll();
    // selectAll makes the typed text replace the old category.
    typeInto(category, QStringLiteral("bank"));
    QTest::keyClick(category, Qt::Key_Return);
    QCOMPARE(category->currentText(), QStringLiteral("bank"));
    // setEditText sets the final value with no key events. A single question on leaving saves only
    // the category, and the type stays "Web".
    category->setEditText(QStringLiteral("Pessoal"));
    app.dialogs.answers.enqueue(true);
    app.click("Exit_Tab_Edit");
    QCOMPARE(app.dialogs.questions.size(), 1);
    QCOMPARE(stored(app, QStringLiteral("{1}"), QStringLiteral("category")).toString(),
             QStringLiteral("Pessoal"));
    QCOMPARE(stored(app, QStringLiteral("{1}"), QStringLiteral("type")).toString(),
             QStringLiteral("Web"));
    // Both filter lists are rebuilt; the remembered "Email" is gone, so entry 0 shows.
    QCOMPARE(filter->findText(QStringLiteral("Email")), -1);
    QVERIFY(filter->findText(QStringLiteral("Pessoal")) > 0);
    // After the rebuild, entry 0 lists both records here.
    QCOMPARE(filter->currentIndex(), 0);
    QCOMPARE(listedDescriptions(app), (QStringList{"Banco", "Gmail"}));
}

void TestEditorPage::clearedRecordIsRemovedForGood() {
    RecordsApp& app = *app_;
    editRecord(app, QStringLiteral("Gmail"));
    // Gmail's fourth value is already empty, so after this loop and the notes below only the
    // labels are left.
    for (const char* box : {"description", "field1_value", "field2_value", "field3_value"}) {
        auto* edit = app.control<QLineEdit>(box);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    }
    app.control<QPlainTextEdit>("notes")->selectAll();
    QTest::keyClick(app.control("notes"), Qt::Key_Delete);
    app.click("Exit_Tab_Edit");
    // A record holding only labels counts as empty, so leaving asks nothing and removes the row
    // itself (the guid is no longer stored), not just its deleted flag.
    QVERIFY(app.dialogs.questions.isEmpty());
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
    QVERIFY(stored(app, QStringLiteral("{1}"), QStringLiteral("guid")).isNull());
    QCOMPARE(listedDescriptions(app), QStringList{"Banco"});
}

void TestEditorPage::saveAndDiscard() {
    RecordsApp& app = *app_;
    editRecord(app, QStringLiteral("Gmail"));
    auto* description = app.control<QLineEdit>("description");
    typeInto(description, QStringLiteral("!"));
    // Cancel restores the stored text and sets the cursor back to Browse, while the page stays on
    // Tab_Edit.
    app.click("b_edit_cancel");
    QCOMPARE(description->text(), QStringLiteral("Gmail"));
    QCOMPARE(app.window->recordListPage()->cursor().state(), RecordCursor::State::Browse);

    typeInto(description, QStringLiteral(" novo"));
    // SQLite's total_changes() counts rows changed on this connection, rows changed by triggers
    // included.
    const auto changes = [&app] {
        return app.ctx.db.query(QStringLiteral("select total_changes()")).rows.at(0).at(0).toInt();
    };
    const int before = changes();
    app.click("b_save");
    QCOMPARE(app.page(), QStringLiteral("Tab_Edit"));
    // The vault row, and the search index's note of it (its triggers are there since the login).
    const int saved = changes();
    QCOMPARE(saved, before + 2);
    QCOMPARE(stored(app, QStringLiteral("{1}"), QStringLiteral("description")).toString(),
             QStringLiteral("Gmail novo"));
    const QString updated =
        stored(app, QStringLiteral("{1}"), QStringLiteral("updated_at")).toString();
    // A save with nothing changed writes no rows and keeps updated_at.
    app.click("b_save");
    QCOMPARE(changes(), saved);
    QCOMPARE(stored(app, QStringLiteral("{1}"), QStringLiteral("updated_at")).toString(), updated);
    // Nothing pending: leaving asks nothing.
    app.click("Exit_Tab_Edit");
    QVERIFY(app.dialogs.questions.isEmpty());
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
}

void TestEditorPage::deleteAsks() {
    RecordsApp& app = *app_;
    editRecord(app, QStringLiteral("Gmail"));
    app.click("b_edit_delete");
    // No answer is queued, so the question is answered as No here and the record stays.
    QCOMPARE(app.dialogs.questions, QStringList{"Tem a certeza que deseja apagar este registo?"});
    QCOMPARE(app.page(), QStringLiteral("Tab_Edit"));
    QCOMPARE(stored(app, QStringLiteral("{1}"), QStringLiteral("deleted")).toInt(), 0);

    app.dialogs.answers.enqueue(true);
    app.click("b_edit_delete");
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
    // Deletion sets the deleted flag and deleted_at; the row stays in the vault and leaves the
    // list.
    QCOMPARE(stored(app, QStringLiteral("{1}"), QStringLiteral("deleted")).toInt(), 1);
    QCOMPARE(stored(app, QStringLiteral("{1}"), QStringLiteral("deleted_at")).toString(),
             QStringLiteral("1900-01-01 00:00:01"));
    QCOMPARE(listedDescriptions(app), QStringList{"Banco"});
    // The count keeps its value until the next refresh.
    QCOMPARE(app.control<QLabel>("l_records_004")->text(), QStringLiteral("Registos: 2"));
}

void TestEditorPage::hidingFollowsTheFocus() {
    RecordsApp& app = *app_;
    // The same widget serves every record, so it can be fetched before the editor opens.
    auto* value = app.control<QLineEdit>("field2_value");
    editRecord(app, QStringLiteral("Gmail"));
    // With the label "Password:", the value is masked unless the box has focus.
    QCOMPARE(value->echoMode(), QLineEdit::Password);
    value->setFocus();
    QCOMPARE(value->echoMode(), QLineEdit::Normal);
    app.control("description")->setFocus();
    QCOMPARE(value->echoMode(), QLineEdit::Password);
    // The rule reads the label as it is when the box is left.
    app.control<QLineEdit>("field2_label")->setText(QStringLiteral("Utilizador"));
    // Focusing the box and then leaving it applies the rule again with the new label, so the value
    // stays visible.
    value->setFocus();
    app.control("description")->setFocus();
    QCOMPARE(value->echoMode(), QLineEdit::Normal);

    // Returns to the list directly, without the leave question.
    app.window->Change_2_Main_Tab();
    editRecord(app, QStringLiteral("Banco"));
    // Banco's label "Utilizador" keeps its value visible from the start, and all four eye buttons
    // are hidden.
    QCOMPARE(value->echoMode(), QLineEdit::Normal);
    for (int i = 1; i <= 4; ++i)
        QVERIFY(app.control(QStringLiteral("eye%1").arg(i).toLatin1().constData())->isHidden());
}

void TestEditorPage::copyButtonsCopyTheFullText() {
    RecordsApp& app = *app_;
    editRecord(app, QStringLiteral("Gmail"));
    QCOMPARE(app.control<QLineEdit>("field2_value")->echoMode(), QLineEdit::Password);
    // copy2 copies the full text even while the box shows it masked.
    app.click("copy2");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), QStringLiteral("s3cr3t!"));
    // The clipboard data carries the KDE password-manager hint and a Windows format that asks
    // clipboard history to skip it.
    QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    QVERIFY(data->formats().contains(QStringLiteral(
        "application/x-qt-windows-mime;value=\"ExcludeClipboardContentFromMonitorProcessing\"")));
    app.click("copy1");
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("eu@gmail.com"));
    app.click("copy4");
    // An empty value copies empty text.
    QCOMPARE(QApplication::clipboard()->text(), QString());
    app.click("copy_notes");
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pessoal"));
}

void TestEditorPage::openUrl_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    QTest::newRow("capital scheme, all lower-cased")
        << QStringLiteral("HTTPS://Mail.Google.COM/Inbox")
        << QStringLiteral("https://mail.google.com/inbox");
    QTest::newRow("trimmed") << QStringLiteral(" \thttp://exemplo.pt/a \r\n")
                             << QStringLiteral("http://exemplo.pt/a");
    QTest::newRow("no scheme") << QStringLiteral("www.exemplo.pt") << QString();
    QTest::newRow("other scheme") << QStringLiteral("ftp://exemplo.pt") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestEditorPage::openUrl() {
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    RecordsApp& app = *app_;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    editRecord(app, QStringLiteral("Gmail"));
    app.control<QLineEdit>("field3_value")->setText(typed);
    app.click("open_url");
    // The handlers are removed before the local catcher is destroyed at the end of this function.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    if (opened.isEmpty()) {
        QCOMPARE(catcher.opened, QList<QUrl>());
        QCOMPARE(app.dialogs.messages,
                 QStringList{"o URL tem que começar por http:// ou https://"});
    } else {
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(opened)});
        QCOMPARE(app.dialogs.messages, QStringList());
    }
}

void TestEditorPage::generateButton() {
    RecordsApp& app = *app_;
    editRecord(app, QStringLiteral("Banco"));
    auto* value = app.control<QLineEdit>("field2_value");
    app.click("GeneratePassword");
    const QString password = value->text();
    // A new value of 16 characters goes into the box. The cursor moves to Edit and focus goes to
    // the box.
    QCOMPARE(password.size(), 16);
    QVERIFY(password != QStringLiteral("1234"));
    RecordCursor& cursor = app.window->recordListPage()->cursor();
    QCOMPARE(cursor.state(), RecordCursor::State::Edit);
    QCOMPARE(cursor.fieldText(QStringLiteral("field2_value")), password);
    QCOMPARE(QApplication::focusWidget(), value);
    // Only a save stores it.
    QCOMPARE(stored(app, QStringLiteral("{2}"), QStringLiteral("field2_value")).toString(),
             QStringLiteral("1234"));
    app.click("b_save");
    QCOMPARE(stored(app, QStringLiteral("{2}"), QStringLiteral("field2_value")).toString(),
             password);
}

void TestEditorPage::generatorWithoutClassesLeavesTheRecord() {
    RecordsApp& app = *app_;
    // With every character class off, the generator has nothing to draw from.
    app.ctx.includeSymbols = app.ctx.includeNumbers = false;
    app.ctx.includeLowercase = app.ctx.includeUppercase = false;
    editRecord(app, QStringLiteral("Banco"));
    app.click("GeneratePassword");
    // The message is expected in English even though the window is in Portuguese. The box keeps
    // "1234" and the cursor stays in Browse.
    QCOMPARE(app.dialogs.messages, QStringList{"Character set is empty! No options selected."});
    QCOMPARE(app.control<QLineEdit>("field2_value")->text(), QStringLiteral("1234"));
    QCOMPARE(app.window->recordListPage()->cursor().state(), RecordCursor::State::Browse);
}

void TestEditorPage::idleLockKeepsThePendingEdit() {
    RecordsApp& app = *app_;
    editRecord(app, QStringLiteral("Gmail"));
    typeInto(app.control("field4_value"), QStringLiteral("pendente"));
    // Calling the idle timer's slot locks at once, without waiting for the timer.
    app.window->Timer_IdleTimer();
    QCOMPARE(app.page(), QStringLiteral("Tab_Login"));
    app.control<QLineEdit>("v_password_1")->setText(kPassword);
    app.click("B_Login_000");
    // After the login the editor comes back with the unsaved text still in it, and leaving saves
    // it when answered Yes.
    QCOMPARE(app.page(), QStringLiteral("Tab_Edit"));
    QCOMPARE(app.control<QLineEdit>("field4_value")->text(), QStringLiteral("pendente"));
    app.dialogs.answers.enqueue(true);
    app.click("Exit_Tab_Edit");
    QCOMPARE(stored(app, QStringLiteral("{1}"), QStringLiteral("field4_value")).toString(),
             QStringLiteral("pendente"));
}

void TestEditorPage::notesOfMegabytes() {
    RecordsApp& app = *app_;
    QString notes;
    // Numbered lines until the notes reach at least 3 * 1024 * 1024 = 3145728 characters.
    while (notes.size() < 3 * 1024 * 1024)
        notes += QStringLiteral("uma linha de notas com acentuação %1\n").arg(notes.size());
    app.ctx.db.exec(QStringLiteral("update vault set notes = ? where guid = '{2}'"), {notes});
    // The notes were written straight to the database, so the list is refreshed for the cursor to
    // read them.
    app.window->recordListPage()->Refresh_Vault();
    editRecord(app, QStringLiteral("Banco"));
    auto* memo = app.control<QPlainTextEdit>("notes");
    QCOMPARE(memo->toPlainText().size(), notes.size());
    memo->moveCursor(QTextCursor::End);
    typeInto(memo, QStringLiteral("fim"));
    app.click("b_save");
    const QString saved = stored(app, QStringLiteral("{2}"), QStringLiteral("notes")).toString();
    // The three typed characters are appended at the end, so the size grows by exactly 3.
    QCOMPARE(saved.size(), notes.size() + 3);
    QVERIFY(saved.endsWith(QStringLiteral("fim")));
    app.click("Exit_Tab_Edit");
    QCOMPARE(listedDescriptions(app), (QStringList{"Banco", "Gmail"}));
    // The box stops growing at a cap and scrolls on its own beyond it.
    QVERIFY(app.control("Layout_Scroll")->height() <= 30000 + 1000);
}

void TestEditorPage::notesSizeTheScrollArea() {
    RecordsApp& app = *app_;
    // A fixed window size makes the layout heights below fixed for this test.
    app.window->resize(480, 800);
    editRecord(app, QStringLiteral("Gmail"));
    QApplication::processEvents();
    auto* editor = app.window->editorPage();
    // The first opening of a run sizes again a second later, once the page has its layout.
    QVERIFY(app.control<QTimer>("Timer1")->isActive());
    // The slot is called directly instead of waiting the second.
    editor->Timer1Timer();
    const auto height = [&app](const char* name) { return app.control(name)->height(); };
    // These blocks keep their height. room is what Layout_Edit leaves for the notes after the top
    // bar, the fixed blocks and the bottom bar.
    const int fixed = height("GridPanelLayout_Edit_1") + height("GridPanelLayout_Edit_2") +
                      height("Layout_Label_Notas");
    const int room =
        height("Layout_Edit") - height("Layout_Edit_Top") - fixed - height("Layout_Bottom");
    // Short notes: the notes area fills the room left.
    QCOMPARE(height("Layout_Scroll"), fixed + room);
    // The scroll box may be as tall as the window minus the top and bottom bars.
    QCOMPARE(app.control("VertScrollBox1")->maximumHeight(),
             app.window->height() - height("Layout_Edit_Top") - height("Layout_Bottom"));

    // Typing past the room grows the scroll area.
    auto* memo = app.control<QPlainTextEdit>("notes");
    memo->setFocus();
    // Sixty typed lines are more than room can hold.
    for (int line = 0; line < 60; ++line) {
        QTest::keyClicks(memo, QStringLiteral("mais uma linha"));
        QTest::keyClick(memo, Qt::Key_Return);
    }
    QVERIFY(height("Layout_Scroll") > fixed + room);

    // Long notes: as tall as the fixed blocks plus the notes' needed height.
    editor->Adjust_Edit_Heigh();
    // Adjust_Edit_Heigh sizes the area from CalculateMemoHeight of the notes, which now exceeds
    // room.
    const int needed = editor->CalculateMemoHeight(memo);
    QVERIFY(needed > room);
    QCOMPARE(height("Layout_Scroll"), fixed + needed);

    // Dragging in the notes moves the editor's content with the pointer.
    QApplication::processEvents();
    auto* bar = app.control<QScrollArea>("VertScrollBox1")->verticalScrollBar();
    // The bar starts at 0, so it ends up at exactly the drag distance.
    bar->setValue(0);
    QWidget* viewport = memo->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(20, 120));
    QTest::mouseMove(viewport, QPoint(20, 80));
    // Dragging 40 pixels up (y 120 to 80) scrolls the content down by 40, so the bar reads 40.
    QCOMPARE(bar->value(), 40);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(20, 80));
}

// A full QApplication, since these tests drive widgets, focus and the clipboard.
QTEST_MAIN(TestEditorPage)
#include "test_editor_page.moc"

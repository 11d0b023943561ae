// Tab_Health on the real window: the report of a small vault with one finding of each kind, a
// finding opening its record in the editor, and a run given up by its button, the lock or closing
// the window.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <thread>

#include "app/LongWork.h"
#include "app/pages/HealthPage.h"
#include "tests/records/RecordsFixture.h"

using namespace karvel;
using namespace karvel::test;
using health::FindingKind;

namespace {

const QString kReused = QStringLiteral("Tr0ub4dor&3-Horse-Battery!");
const QString kBreached = QStringLiteral("Br3ach3d!Passw0rd#Zx");

// Builds one record per finding kind: "abc" for the weak one, two records sharing kReused, one
// whose change date is in 2020 for the old one, and one holding kBreached. All the others get a
// date three days back, so only Antiga can count as not changed for a year.
QList<Rec> records() {
    const QString recent = QDateTime::currentDateTime().addDays(-3).toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return {
        {.guid = QStringLiteral("{1}"),
         .description = QStringLiteral("Fraca"),
         .value2 = QStringLiteral("abc"),
         .updatedAt = recent},
        {.guid = QStringLiteral("{2}"),
         .description = QStringLiteral("Loja A"),
         .value2 = kReused,
         .updatedAt = recent},
        {.guid = QStringLiteral("{3}"),
         .description = QStringLiteral("Loja B"),
         .value2 = kReused,
         .updatedAt = recent},
        {.guid = QStringLiteral("{4}"),
         .description = QStringLiteral("Antiga"),
         .value2 = QStringLiteral("Zq8!vN3#tY6@wK1%"),
         .updatedAt = QStringLiteral("2020-01-01 00:00:00.000")},
        {.guid = QStringLiteral("{5}"),
         .description = QStringLiteral("Fuga"),
         .value2 = kBreached,
         .updatedAt = recent},
    };
}

// Hashes the UTF-8 bytes with SHA-1 and gives 40 upper-case hex characters, the form each line of
// the breached list starts with.
QByteArray sha1Hex(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
}

// The breached list: the breached password among hashes of other texts, ordered, CR LF.
QString writeBreachedFile(const TestVault& vault) {
    // Each line is a hash, a colon and a count. The breached password's hash is one line among
    // three hashes of unrelated words, so a match must come from comparing the hash itself.
    QList<QByteArray> lines = {sha1Hex(kBreached) + ":42"};
    for (const char* other : {"one", "two", "three"})
        lines.append(sha1Hex(QLatin1String(other)) + ":7");
    // Every line starts with a hash of the same length, so this byte order sorts the lines by
    // hash.
    std::sort(lines.begin(), lines.end());
    const QString path = vault.home() + QStringLiteral("/breached.txt");
    QFile file(path);
    // qFatal ends the whole test run, since no row can check anything without the file.
    if (!file.open(QIODevice::WriteOnly)) qFatal("the breached list could not be written");
    for (const QByteArray& line : lines) file.write(line + "\r\n");
    return path;
}

// Reads the description and kind columns of every finding and sorts the pairs, so the comparison
// does not depend on the order the grid shows them in.
QList<QPair<QString, QString>> findingRows(RecordsApp& app) {
    auto* grid = app.control<QTableWidget>("StringGrid_Health");
    QList<QPair<QString, QString>> rows;
    for (int row = 0; row < grid->rowCount(); ++row)
        rows.append({grid->item(row, 0)->text(), grid->item(row, 1)->text()});
    std::sort(rows.begin(), rows.end());
    return rows;
}

// SQLite's total_changes() counts the rows changed on this connection since it opened. Reading it
// before and after a run shows whether the run wrote anything.
int totalChanges(RecordsApp& app) {
    return app.ctx.db.query(QStringLiteral("select total_changes()")).rows.at(0).at(0).toInt();
}

}  // namespace

class TestHealthPage : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void reportCountsAndOpensRecords();
    void runIsGivenUp_data();
    void runIsGivenUp();

  private:
    std::unique_ptr<TestVault> vault_;
    std::unique_ptr<RecordsApp> app_;
};

// init runs before each test function and before each data row, so every row of runIsGivenUp gets
// its own vault and an unlocked window.
void TestHealthPage::init() {
    vault_ = std::make_unique<TestVault>();
    makeVault(*vault_, records());
    app_ = std::make_unique<RecordsApp>(*vault_);
}

// The app was built from *vault_, so it is destroyed first.
void TestHealthPage::cleanup() {
    app_.reset();
    vault_.reset();
}

void TestHealthPage::reportCountsAndOpensRecords() {
    RecordsApp& app = *app_;
    // The list narrowed by a search, which the report looks past.
    QTest::keyClicks(app.control("v_pesquisa"), QStringLiteral("Loja"));
    // QTRY polls for up to 30 s, until the search has narrowed the list to the two Loja records.
    QTRY_COMPARE_WITH_TIMEOUT(listedDescriptions(app), (QStringList{"Loja A", "Loja B"}), 30000);

    app.click("B_Health");
    QCOMPARE(app.page(), QStringLiteral("Tab_Health"));
    // Escape on the findings grid returns to the list; the next click opens the page again for the
    // run.
    QTest::keyClick(app.control("StringGrid_Health"), Qt::Key_Escape);
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
    app.click("B_Health");

    const QString breached = writeBreachedFile(*vault_);
    // The queued path answers the file dialog that B_Health_Breached opens, and the line edit then
    // shows it.
    app.dialogs.files.enqueue(breached);
    app.click("B_Health_Breached");
    QCOMPARE(app.control<QLineEdit>("v_breached_file")->text(), breached);
    const int changes = totalChanges(app);
    app.click("B_Health_Run");
    // Waits until the background check has ended, so the labels and grid below hold its result.
    app.finishLongWork();
    // An unchanged count shows the check wrote no rows.
    QCOMPARE(totalChanges(app), changes);
    QVERIFY(app.dialogs.messages.isEmpty());

    QCOMPARE(app.control<QLabel>("l_health_weak")->text(),
             HealthPage::tr("Weak passwords: %1").arg(1));
    QCOMPARE(app.control<QLabel>("l_health_reused")->text(),
             HealthPage::tr("Reused passwords: %1").arg(2));
    QCOMPARE(app.control<QLabel>("l_health_old")->text(),
             HealthPage::tr("Records not changed for a year: %1").arg(1));
    QCOMPARE(app.control<QLabel>("l_health_breached")->text(),
             HealthPage::tr("Breached passwords: %1").arg(1));
    // Already in the order findingRows sorts into: Antiga < Fraca < Fuga < Loja A < Loja B.
    const QList<QPair<QString, QString>> expected = {
        {"Antiga", health::kindName(FindingKind::Old)},
        {"Fraca", health::kindName(FindingKind::Weak)},
        {"Fuga", health::kindName(FindingKind::Breached)},
        {"Loja A", health::kindName(FindingKind::Reused)},
        {"Loja B", health::kindName(FindingKind::Reused)},
    };
    QCOMPARE(findingRows(app), expected);
    // No cell shows a password.
    auto* grid = app.control<QTableWidget>("StringGrid_Health");
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QString cell = grid->item(row, column)->text();
            // Checked without regard to case, so a password shown in another case also fails.
            for (const QString& password : {QStringLiteral("abc"), kReused, kBreached})
                QVERIFY2(!cell.contains(password, Qt::CaseInsensitive), qPrintable(cell));
        }
    }

    // Enter on a finding whose record the searched list does not hold opens it all the same.
    const int row = grid->findItems(QStringLiteral("Antiga"), Qt::MatchExactly).value(0)->row();
    // The grid needs focus and a current cell, so that Return goes to it and picks Antiga.
    grid->setFocus();
    grid->setCurrentCell(row, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(app.page(), QStringLiteral("Tab_Edit"));
    QCOMPARE(app.control<QLineEdit>("description")->text(), QStringLiteral("Antiga"));
    QCOMPARE(app.control<QLineEdit>("field2_value")->echoMode(), QLineEdit::Password);
    // Back on the list, the search shows what it showed.
    app.click("Exit_Tab_Edit");
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
    // The search from before the report still narrows the list.
    QCOMPARE(listedDescriptions(app), (QStringList{"Loja A", "Loja B"}));

    // A double click on a record the list holds.
    app.click("B_Health");
    const int listed = grid->findItems(QStringLiteral("Loja B"), Qt::MatchExactly).value(0)->row();
    const QRect cell = grid->visualRect(grid->model()->index(listed, 0));
    // A single click only selects the row and leaves the page where it is; the next step shows
    // that only the double click opens the record.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(app.page(), QStringLiteral("Tab_Health"));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(app.page(), QStringLiteral("Tab_Edit"));
    QCOMPARE(app.control<QLineEdit>("description")->text(), QStringLiteral("Loja B"));
}

void TestHealthPage::runIsGivenUp_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << "cancel";
    QTest::newRow("lock") << "lock";
    QTest::newRow("closing the window") << "close";
}

void TestHealthPage::runIsGivenUp() {
    QFETCH(QString, how);
    RecordsApp& app = *app_;
    // The run waits on the worker until it is given up, so that it is surely still running then.
    app.window->healthPage()->setRunHook([](const std::atomic<bool>& cancel) {
        // Polls the cancel flag every millisecond. The 30 s limit lets a run that is never given
        // up still end, so the test fails instead of hanging.
        const QDeadlineTimer limit(30000);
        while (!cancel && !limit.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    app.click("B_Health");
    const int changes = totalChanges(app);
    app.click("B_Health_Run");
    const LongWork& work = app.window->navigator().longWork();
    // Right after the click the run is still inside the hook, so the work is busy and can be
    // cancelled.
    QVERIFY(work.busy());
    QVERIFY(work.cancellable());
    QVERIFY(app.control("B_Work_Cancel")->isVisible());

    if (how == QLatin1String("cancel")) {
        app.click("B_Work_Cancel");
    } else if (how == QLatin1String("lock")) {
        app.window->lockNow();
    } else {
        // close() returns true when the window accepted the close, even with the run still going.
        QVERIFY(app.window->close());
        QVERIFY(!app.window->isVisible());
    }
    // Waits until the worker has seen the cancel flag and the run has wound down.
    app.finishLongWork();
    // Closing closed the connection too, and with it its count.
    if (how != QLatin1String("close")) QCOMPARE(totalChanges(app), changes);
    // Whichever way it was given up, the status reports a cancel, the grid has no rows, and the
    // weak count label is left blank.
    QCOMPARE(app.control<QLabel>("l_health_status")->text(),
             HealthPage::tr("The check was cancelled."));
    QCOMPARE(app.control<QTableWidget>("StringGrid_Health")->rowCount(), 0);
    QCOMPARE(app.control<QLabel>("l_health_weak")->text(), QString());

    if (how == QLatin1String("cancel")) {
        QCOMPARE(app.page(), QStringLiteral("Tab_Health"));
    } else if (how == QLatin1String("lock")) {
        // Locking leaves the editor for the login page; logging in again returns to Tab_Health.
        QCOMPARE(app.page(), QStringLiteral("Tab_Login"));
        // The login leads back to the page that showed.
        app.login(kPassword);
        QCOMPARE(app.page(), QStringLiteral("Tab_Health"));
    }
}

QTEST_MAIN(TestHealthPage)
#include "test_health_page.moc"

// One-time codes in the record editor: records brought from KeePassXC show their code and the
// seconds left where the secret stands, the copy button copies the code, the secret stays hidden,
// and a secret that cannot be read shows why instead of a code.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <atomic>

#include "app/pages/EditorPage.h"
#include "maintenance/CsvImport.h"
#include "otp/Totp.h"
#include "tests/records/RecordsFixture.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// RFC 6238, appendix B: the SHA-1 key "12345678901234567890" in base32, and a time of its table.
const QString kRfcSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
constexpr qint64 kRfcTime = 1234567890;  // the SHA-1 code of 8 digits is 89005924

// A KeePassXC export: its TOTP column holds a bare secret or an otpauth:// address.
const QByteArray kKeePassXcCsv =
    "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
    "\"Last Modified\",\"Created\"\n"
    "\"Root\",\"GitHub\",\"eu\",\"pw1\",\"\",\"\",\"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ\",\"0\","
    "\"2025-01-02T03:04:05Z\",\"2025-01-02T03:04:05Z\"\n"
    "\"Root\",\"Banco\",\"eu\",\"pw2\",\"\",\"\",\"otpauth://totp/Banco:eu?secret="
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8&issuer=Banco\",\"0\","
    "\"2025-01-02T03:04:05Z\",\"2025-01-02T03:04:05Z\"\n";

const QString kMalformed = QStringLiteral("not base32!");

void makeTotpVault(const TestVault& vault) {
    makeVault(vault, {{.guid = QStringLiteral("{9}"),
                       .description = QStringLiteral("Partido"),
                       .value4 = kMalformed},
                      {.guid = QStringLiteral("{8}"),
                       .description = QStringLiteral("Simples"),
                       .value2 = QStringLiteral("x")}});
    Database db;
    db.setConnection(vault.databasePath(), kPassword);
    db.exec(QStringLiteral("update vault set field4_label = 'OTP' where guid = '{9}'"));
    const QString csv = vault.home() + QStringLiteral("/keepassxc.csv");
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly) || file.write(kKeePassXcCsv) != kKeePassXcCsv.size())
        qFatal("the export could not be written");
    file.close();
    if (ImportCsvFile(csv, db, {}).added != 2) qFatal("the export was not imported");
    db.close();
}

void editRecord(RecordsApp& app, const QString& description) {
    const int row = listedDescriptions(app).indexOf(description);
    QVERIFY(row >= 0);
    app.control<QTableView>("StringGrid_Vault")->selectRow(row);
    app.click("b_edit");
    QCOMPARE(app.page(), QStringLiteral("Tab_Edit"));
}

int secondsShown(const QLabel* label) {
    const QRegularExpressionMatch number =
        QRegularExpression(QStringLiteral("\\d+")).match(label->text());
    return number.hasMatch() ? number.captured().toInt() : -1;
}

}  // namespace

class TestEditorTotp : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void codeStandsForTheSecret_data();
    void codeStandsForTheSecret();
    void codesFollowTheClockWhileTheEditorShows();

  private:
    std::unique_ptr<TestVault> vault_;
    std::unique_ptr<RecordsApp> app_;
    std::atomic<qint64> now_{kRfcTime};
};

// One window for all: the tests only read the records.
void TestEditorTotp::initTestCase() {
    vault_ = std::make_unique<TestVault>();
    makeTotpVault(*vault_);
    app_ = std::make_unique<RecordsApp>(*vault_);
    app_->window->editorPage()->setOneTimeCodeClock([this] { return now_.load(); });
}

void TestEditorTotp::init() {
    now_ = kRfcTime;
    if (app_->page() == QLatin1String("Tab_Edit")) app_->click("Exit_Tab_Edit");
    QCOMPARE(app_->page(), QStringLiteral("Tab_Main"));
}

void TestEditorTotp::cleanupTestCase() {
    app_.reset();
    vault_.reset();
}

void TestEditorTotp::codeStandsForTheSecret_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("left");
    // A bare secret gets the defaults: SHA-1, 6 digits, 30 seconds.
    QTest::newRow("bare secret") << "GitHub" << kRfcSecret << "005924" << 30;
    QTest::newRow("otpauth address")
        << "Banco"
        << "otpauth://totp/Banco:eu?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8&issuer=Banco"
        << "89005924" << 30;
    QTest::newRow("malformed secret")
        << "Partido" << kMalformed << otp::readTotpField(kMalformed).error << -1;
}

void TestEditorTotp::codeStandsForTheSecret() {
    QFETCH(QString, description);
    QFETCH(QString, secret);
    QFETCH(QString, shown);
    QFETCH(int, left);
    RecordsApp& app = *app_;
    editRecord(app, description);
    auto* value = app.control<QLineEdit>("field4_value");
    QCOMPARE(value->text(), secret);
    QCOMPARE(value->echoMode(), QLineEdit::Password);
    auto* code = app.control<QLabel>("totp4");
    QVERIFY(code->isVisible());
    QCOMPARE(code->text(), shown);
    QCOMPARE(secondsShown(app.control<QLabel>("totp_left4")), left);
    // The other values hold no secret of a code.
    QVERIFY(!app.control<QLabel>("totp1")->isVisible());
    QCOMPARE(app.control<QLineEdit>("field1_value")->echoMode(), QLineEdit::Normal);

    QApplication::clipboard()->setText(QStringLiteral("before"));
    app.click("copy4");
    const bool readable = left > 0;
    // The code goes the safe copy's way; the secret never does.
    QCOMPARE(QApplication::clipboard()->text(), readable ? shown : QStringLiteral("before"));
    if (readable) {
        QCOMPARE(QApplication::clipboard()->mimeData()->data(
                     QStringLiteral("x-kde-passwordManagerHint")),
                 QByteArray("secret"));
    }
}

void TestEditorTotp::codesFollowTheClockWhileTheEditorShows() {
    RecordsApp& app = *app_;
    auto* timer = app.window->editorPage()->findChild<QTimer*>(QStringLiteral("Timer_Totp"));
    QVERIFY(timer);
    editRecord(app, QStringLiteral("GitHub"));
    QVERIFY(timer->isActive());
    auto* code = app.control<QLabel>("totp4");
    QCOMPARE(code->text(), QStringLiteral("005924"));

    // The next period's code shows without anything else happening.
    now_ = kRfcTime + 37;
    const otp::TotpReading reading = otp::readTotpField(kRfcSecret);
    QVERIFY(reading.ok);
    const QString next = otp::totpCode(reading.secret, kRfcTime + 37);
    QVERIFY(next != code->text());
    QTRY_COMPARE_WITH_TIMEOUT(code->text(), next, 30000);
    QCOMPARE(secondsShown(app.control<QLabel>("totp_left4")), 23);

    // Working in the box shows the secret; leaving it hides it again.
    auto* value = app.control<QLineEdit>("field4_value");
    value->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(value->hasFocus(), 30000);
    QCOMPARE(value->echoMode(), QLineEdit::Normal);
    app.control("description")->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(value->echoMode(), QLineEdit::Password, 30000);

    // Away from the editor, or on a record without a secret, nothing is refreshed.
    app.click("Exit_Tab_Edit");
    QCOMPARE(app.page(), QStringLiteral("Tab_Main"));
    QVERIFY(!timer->isActive());
    editRecord(app, QStringLiteral("Simples"));
    QVERIFY(!timer->isActive());
    for (const char* name : {"totp1", "totp2", "totp3", "totp4"})
        QVERIFY(!app.control<QLabel>(name)->isVisible());
    QCOMPARE(app.control<QLineEdit>("field4_value")->echoMode(), QLineEdit::Normal);
}

QTEST_MAIN(TestEditorTotp)
#include "test_editor_totp.moc"

// Other managers' CSV exports: the RFC 4180 reading, the recognition by header, the mapping to
// vault records, and the refusal of a file whose rows do not match its header.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include "i18n/Interface.h"
#include "maintenance/CsvImport.h"
#include "maintenance/CsvReader.h"
#include "maintenance/Rfc4180.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::test;

namespace {

using Records = QList<QStringList>;

// Marker text for time stamps the import filled in itself: importsEachFormat rewrites any
// created_at or updated_at that falls between the times read just before and just after the import
// to this value, so the expected records need no clock value.
const QString kNow = QStringLiteral("now");
// The vault columns read back, in this order; every expected record lists 14 values in the same
// order, so indices 12 and 13 are created_at and updated_at.
const QStringList kColumns = {"category",     "type",         "description",  "field1_label",
                              "field1_value", "field2_label", "field2_value", "field3_label",
                              "field3_value", "field4_label", "field4_value", "notes",
                              "created_at",   "updated_at"};

// Joins the KARVEL_FIXTURES directory given at build time with a file name, e.g. "keepassxc.csv".
QString fixture(const char* name) {
    return QStringLiteral(KARVEL_FIXTURES) + QLatin1Char('/') + QLatin1String(name);
}

// Uses the same fixed-width, most-significant-first format as the stored stamps, so plain string
// comparison orders them in time, e.g. "2024-03-05 10:20:30" < "2024-03-05 10:20:31".
QString utcNow() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Reads every vault row in rowid order, which is insert order here, and turns each value to text;
// a NULL value becomes an empty string.
Records importedRows(Database& db) {
    const ResultSet rows = db.query(QStringLiteral("SELECT ") + kColumns.join(QLatin1Char(',')) +
                                    QStringLiteral(" FROM vault ORDER BY rowid"));
    Records out;
    for (const Row& row : rows.rows) {
        QStringList texts;
        for (const QVariant& v : row) texts.append(v.toString());
        out.append(texts);
    }
    return out;
}

}  // namespace

// Covers the CSV reader, the choice of format by header, the mapping of each foreign export to
// vault columns, and the refusal of a whole file when one row does not fit.
class TestForeignCsv : public QObject {
    Q_OBJECT

  private slots:
    // The errors are pinned in English.
    void initTestCase() { installLanguage(LangEN); }
    void rfc4180_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Records>("records");
        QTest::addColumn<QList<qint64>>("lines");
        // "" is an empty field and """" is a field holding one double quote.
        QTest::newRow("quoted empty is empty")
            << QByteArray("\"a\",\"\",\"\"\"\"\n") << Records{{"a", "", "\""}} << QList<qint64>{1};
        QTest::newRow("comma, quote and line ends inside quotes")
            << QByteArray("\"x,y\",\"say \"\"hi\"\"\",\"1\n2\r3\r\n4\"\nnext")
            << Records{{"x,y", "say \"hi\"", "1\r\n2\r\n3\r\n4"}, {"next"}} << QList<qint64>{1, 5};
        QTest::newRow("byte-order mark, CR line ends, blank lines and a trailing comma")
            << QByteArray(
                   "\xEF\xBB\xBF"
                   "a,b\r\r\nc,\r")
            << Records{{"a", "b"}, {"c", ""}} << QList<qint64>{1, 3};
        // A quote that does not open a field is kept as an ordinary character.
        QTest::newRow("quotes inside a plain field stay")
            << QByteArray("ab\"c,d") << Records{{"ab\"c", "d"}} << QList<qint64>{1};
        QTest::newRow("accents") << QByteArray(
                                        "Fran\xC3\xA7"
                                        "a")
                                 << Records{{"França"}} << QList<qint64>{1};
    }
    // readRfc4180 returns both the records and their starting lines in one CsvTable.
    void rfc4180() {
        QFETCH(QByteArray, bytes);
        QFETCH(Records, records);
        QFETCH(QList<qint64>, lines);
        const CsvTable table = readRfc4180(bytes);
        QCOMPARE(table.records, records);
        QCOMPARE(table.lines, lines);
    }

    void rfc4180Refuses_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("open quotation") << QByteArray("a,b\nc,\"d\n\ne")
                                        << QStringLiteral(
                                               "the quotation opened in the record on "
                                               "line 2 is never closed");
        QTest::newRow("not UTF-8") << QByteArray(
                                          "Fran\xE7"
                                          "a")
                                   << QStringLiteral(
                                          "the file is not UTF-8 text (invalid byte sequence on "
                                          "line 1); save it as UTF-8 and import it again");
        QTest::newRow("NUL") << QByteArray("a\0b", 3)
                             << QStringLiteral(
                                    "the file holds a NUL character on line 1, so it is not a "
                                    "text file");
    }
    // Reaching QFAIL means readRfc4180 returned instead of throwing; otherwise the message must
    // match exactly.
    void rfc4180Refuses() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            readRfc4180(bytes);
            QFAIL("read");
        } catch (const Error& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // The language picks the labels written into field1_label and field2_label: Portuguese gives
    // "Utilizador:" and "Palavra passe:", English gives "Username:" and "Password:". KeePassXC and
    // Firefox rows keep the file's own stamps, while Bitwarden and Chrome rows expect kNow; a
    // Bitwarden note still gets its labels with empty values.
    void importsEachFormat_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("format");
        QTest::addColumn<Records>("expected");
        QTest::newRow("KeePassXC")
            << fixture("keepassxc.csv") << int(LangPT) << int(CsvFormat::KeePassXC)
            << Records{
                   {"Mail", "Login", "Webmail", "Utilizador:", "ana",
                    "Palavra passe:", "s3cr3t,\"x\"", "URL:", "https://mail.example.org/login",
                    "TOTP:", "otpauth://totp/Example:ana?secret=JBFHX9CSUMMI2IFV&issuer=Example",
                    "line one\r\nline two", "2023-01-02 03:04:05", "2024-03-05 10:20:30"},
                   {"", "Login", "bank.example.com", "Utilizador:", "bob", "Palavra passe:", "pw",
                    "URL:", "https://bank.example.com/", "", "", "", "2023-02-03 04:05:06",
                    "2024-03-06 11:00:00"}};
        QTest::newRow("Bitwarden")
            << fixture("bitwarden.csv") << int(LangEN) << int(CsvFormat::Bitwarden)
            << Records{{"Servers", "login", "Router", "Username:", "admin", "Password:", "p,w\"1",
                        "URL:", "https://192.168.1.1:8443", "TOTP:", "JBFHX9CSUMMI2IFV",
                        "admin only\r\nport: 8443\r\nzone: lab", kNow, kNow},
                       {"", "note", "Shopping list", "Username:", "", "Password:", "", "URL:", "",
                        "", "", "eggs\r\nmilk", kNow, kNow}};
        QTest::newRow("Chrome") << fixture("chrome.csv") << int(LangEN) << int(CsvFormat::Chrome)
                                << Records{{"", "Login", "example.com", "Username:", "carol",
                                            "Password:", "hunter2", "URL:", "https://example.com/",
                                            "", "", "", kNow, kNow},
                                           {"", "Login", "accounts.example.net",
                                            "Username:", "dave", "Password:", "",
                                            "URL:", "https://accounts.example.net/signin", "", "",
                                            "remember me", kNow, kNow}};
        QTest::newRow("Firefox")
            << fixture("firefox.csv") << int(LangPT) << int(CsvFormat::Firefox)
            << Records{{"", "Login", "forum.example.org", "Utilizador:", "erin",
                        "Palavra passe:", "pa\"ss", "URL:", "https://forum.example.org", "", "", "",
                        "2023-11-14 22:13:20", "2023-11-14 22:15:00"},
                       {"", "Login", "router.local", "Utilizador:", "root",
                        "Palavra passe:", "toor", "URL:", "http://router.local:8080", "", "",
                        "httpRealm: Router admin", "2020-09-13 12:26:40", "2020-09-13 12:26:40"}};
    }
    // Each format runs on a fresh vault, so the rows read back are only the imported ones, and
    // before and after bracket the import's own clock reading.
    void importsEachFormat() {
        QFETCH(QString, file);
        QFETCH(int, language);
        QFETCH(int, format);
        QFETCH(Records, expected);
        TestVault vault;
        Database db;
        vault.create(db);
        CsvImportOptions options;
        options.labels = ImportLabels::forLanguage(TLanguage(language));
        const QString before = utcNow();
        const CsvImportResult result = ImportCsvFile(file, db, options);
        const QString after = utcNow();
        QCOMPARE(int(result.format), format);
        QCOMPARE(result.added, expected.size());
        Records rows = importedRows(db);
        for (QStringList& row : rows) {
            // Entries without time stamps get the time of the import.
            for (int i = 12; i < 14; ++i) {
                // A stamp taken from the file, such as "2023-01-02 03:04:05", lies outside the
                // window and is compared as it stands.
                if (row[i] >= before && row[i] <= after) row[i] = kNow;
            }
        }
        QCOMPARE(rows, expected);
    }

    // A file holding only a six-column quoted header is still recognised as KeePassXC and adds no
    // record; the empty options leave the format to detection.
    void headerOnlyAddsNothing() {
        TestVault vault;
        Database db;
        vault.create(db);
        const QString file = QDir(vault.home()).filePath(QStringLiteral("old-keepassxc.csv"));
        writeFile(file, "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n");
        const CsvImportResult result = ImportCsvFile(file, db, {});
        QCOMPARE(result.format, CsvFormat::KeePassXC);
        QCOMPARE(result.added, 0);
        QCOMPARE(importSummary(result), QStringLiteral("Records added: 0 (KeePassXC CSV)"));
        // karvel-cli's standard output keeps that wording; a person reads the installed language.
        installLanguage(LangPT);
        QCOMPARE(importSummary(result), QStringLiteral("Records added: 0 (KeePassXC CSV)"));
        QCOMPARE(importSummary(result, SummaryReader::Person),
                 QStringLiteral("Registos adicionados: 0 (CSV KeePassXC)"));
        // Language is process-wide, so English is put back for the test functions that follow.
        installLanguage(LangEN);
        QVERIFY(importedRows(db).isEmpty());
    }

    void raggedFileIsRefusedWhole_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("message");
        QTest::newRow("short row after a record of two lines")
            << QByteArray(
                   "name,url,username,password,note\n"
                   "a,https://a.example,u,p,\"two\nlines\"\n"
                   "b,https://b.example,u,p\n")
            << QString() << QStringLiteral("line 4: 4 fields where the header has 5");
        QTest::newRow("long row")
            << QByteArray("name,url,username,password\nb,https://b.example,u,p,extra\n")
            << QString() << QStringLiteral("line 2: 5 fields where the header has 4");
        QTest::newRow("forced format, no header, wrong width")
            << QByteArray("a,b,c\n") << QStringLiteral("firefox")
            << QStringLiteral("line 1: 3 fields, but a Firefox export has 9");
    }
    // A record is added before the import so the final count shows that the refused file added
    // nothing and left the existing record in place.
    void raggedFileIsRefusedWhole() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        QFETCH(QString, message);
        TestVault vault;
        Database db;
        vault.create(db);
        addRecord(db, QStringLiteral("{A}"), QStringLiteral("kept"));
        const QString file = QDir(vault.home()).filePath(QStringLiteral("ragged.csv"));
        writeFile(file, bytes);
        CsvImportOptions options;
        // The key "firefox" is turned into the format the import then forces.
        if (!format.isEmpty()) options.format = csvFormatFromKey(format);
        try {
            ImportCsvFile(file, db, options);
            QFAIL("imported");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Error importing CSV: ") + message);
        }
        // One record means only the record added before the import, with no row of the refused
        // file kept.
        QCOMPARE(importedRows(db).size(), 1);
    }

    // Entries are read one at a time, each bounded like the program's own records: a record that
    // does not fit is refused where it stands, however large the rest of the file (here a sparse
    // gigabyte of NUL bytes that a whole-file reading would take into memory first).
    void readsEntryByEntry_data() {
        // Each row gives the bytes written to the file, the size the file is then grown to (0
        // leaves it as written), and the expected message.
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");
        const QByteArray header("name,url,username,password\n");
        const QByteArray rows = QByteArray("a,https://a.example,u,p\n").repeated(8192);
        QTest::newRow("a short row before a sparse gigabyte")
            << header + "site\n" + rows << (qint64(1) << 30)
            << QStringLiteral("line 2: 1 fields where the header has 4");
        // The record's middle field alone is kCsvReader::kMaxRecordLength characters, so with "a,"
        // and ",u,p" around it the record exceeds the bound named in the message.
        QTest::newRow("a record over the bound")
            << header + rows + "a," + QByteArray(CsvReader::kMaxRecordLength, 'x') + ",u,p\n"
            << qint64(0)
            << QStringLiteral("the record on line 8194 is longer than 1048576 characters");
    }
    void readsEntryByEntry() {
        QFETCH(QByteArray, start);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        TestVault vault;
        Database db;
        vault.create(db);
        const QString file = QDir(vault.home()).filePath(QStringLiteral("big.csv"));
        writeFile(file, start);
        // Growing the file fills it with zero bytes after the written text.
        if (size > 0) QVERIFY(QFile::resize(file, size));
        try {
            ImportCsvFile(file, db, {});
            QFAIL("imported");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Error importing CSV: ") + message);
        }
        // Even the rows that fitted, before the bad record, are not kept.
        QVERIFY(importedRows(db).isEmpty());
    }

    // One file and one vault serve all three imports, so each count builds on the last.
    void formatIsForcedOrLeftToTheOwnReader() {
        TestVault vault;
        Database db;
        vault.create(db);
        const QString file = QDir(vault.home()).filePath(QStringLiteral("in.csv"));
        // Headerless Chrome rows are taken as entries only when the format is forced.
        writeFile(file, "site,https://s.example/x,eve,pw\n");
        CsvImportOptions chrome;
        chrome.format = CsvFormat::Chrome;
        QCOMPARE(ImportCsvFile(file, db, chrome).added, 1);
        // Without a forced format the own reader is used, and a row with four fields is dropped as
        // short.
        QCOMPARE(ImportCsvFile(file, db, {}).added, 0);  // fewer than 12 fields: skipped
        // A foreign header read as the own format is a short record, skipped.
        CsvImportOptions own;
        own.format = CsvFormat::Karvel;
        // The forced format is reported as used even though chrome.csv has a header of its own.
        QCOMPARE(ImportCsvFile(fixture("chrome.csv"), db, own).format, CsvFormat::Karvel);
        // Only the row from the forced Chrome import is there, so no record of chrome.csv was
        // taken under the own format.
        QCOMPARE(importedRows(db).size(), 1);
        // Column 2 is description, which Chrome's first field, the name "site", was mapped to.
        QCOMPARE(importedRows(db).first().at(2), QStringLiteral("site"));
    }
};

// Generates main() with a non-GUI application, since these tests open no window.
QTEST_GUILESS_MAIN(TestForeignCsv)
#include "test_foreign_csv.moc"

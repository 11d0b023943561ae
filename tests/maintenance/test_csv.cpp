// The import format, the all-or-nothing import, its refusals, and the export that reads back.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "i18n/Interface.h"
#include "maintenance/CsvExport.h"
#include "maintenance/CsvImport.h"
#include "maintenance/CsvReader.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "store/Guid.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::test;

namespace {

using Records = QList<QStringList>;

// Hands out at most one byte per read, so every character and line end crosses a read boundary.
class TrickleDevice : public QIODevice {
  public:
    // Opening unbuffered stops QIODevice from reading ahead, so each read reaches readData and
    // returns one byte.
    explicit TrickleDevice(const QByteArray& bytes) : bytes_(bytes) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Sequential, so the reader can't seek or ask for a size and must read until readData returns
    // 0.
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Returns 0, end of data, once every byte has been handed out or if no room was asked for.
        if (maxSize <= 0 || next_ >= bytes_.size()) return 0;
        data[0] = bytes_.at(next_++);
        return 1;
    }
    // The device is read-only; -1 marks any write as failing.
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArray bytes_;
    qsizetype next_ = 0;
};

// Fails like a disk or a network share that goes away in the middle of the file.
class FailingDevice : public QBuffer {
  public:
    // failAt_ is the byte offset where reading starts to fail; the bytes before it read normally.
    FailingDevice(const QByteArray& bytes, qint64 failAt) : failAt_(failAt) {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Once the position reaches failAt_, each read fails with -1 and sets the error string the
        // import reports.
        if (pos() >= failAt_) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        // Reads are clamped to end exactly at failAt_: with 100 bytes left before it and 4096
        // asked for, only 100 are returned, and the next read fails.
        return QBuffer::readData(data, qMin(maxSize, failAt_ - pos()));
    }

  private:
    qint64 failAt_;
};

// Reads records until the reader reports its end, one ParseCSVLine call per record, and keeps a
// copy of each.
Records parseAll(QIODevice& device) {
    CsvReader reader(device);
    Records records;
    QStringList values;
    while (!reader.atEnd()) {
        ParseCSVLine(reader, values);
        // values is reused between calls; append keeps the record as it was after this call.
        records.append(values);
    }
    return records;
}

// Adds eleven more fields after first, so the result always has exactly 12.
QByteArray twelve(const QByteArray& first) {
    return first + ",t,d,l1,v1,l2,v2,l3,v3,l4,v4,n";
}

}  // namespace

class TestCsv : public QObject {
    Q_OBJECT

  private slots:
    // The errors are pinned in English.
    void initTestCase() { installLanguage(LangEN); }
    void parse_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Records>("expected");
        const Records abc = {{"a", "b"}, {"c", "d"}, {"e", "f"}};
        // The parse data compare the records expected in each case, read both whole and one byte
        // at a time.
        QTest::newRow("LF") << QByteArray("a,b\nc,d\ne,f\n") << abc;
        QTest::newRow("CR LF, last line without end") << QByteArray("a,b\r\nc,d\r\ne,f") << abc;
        QTest::newRow("lone CR") << QByteArray("a,b\rc,d\re,f\r") << abc;
        // The literal is split because a hex escape takes every hex digit that follows, so \xBF
        // followed directly by a would be one escape.
        QTest::newRow("byte-order mark") << QByteArray(
                                                "\xEF\xBB\xBF"
                                                "a,b\nc,d\ne,f")
                                         << abc;
        QTest::newRow("accents and four-byte characters")
            << QByteArray("Ação,ñandú 😀\n") << Records{{"Ação", "ñandú 😀"}};
        QTest::newRow("blanks kept")
            << QByteArray(" a , \" b \" ,\n") << Records{{" a ", "  b  ", ""}};
        QTest::newRow("quoted comma") << QByteArray("\"a,b\",c") << Records{{"a,b", "c"}};
        QTest::newRow("pair inside a quotation")
            << QByteArray("\"say \"\"hi\"\"\",x") << Records{{"say \"hi\"", "x"}};
        // A doubled quote gives one literal quote even outside a quotation.
        QTest::newRow("pair outside a quotation")
            << QByteArray("a\"\"b,c") << Records{{"a\"b", "c"}};
        // "" is read as a doubled quote, one literal quote, not as an empty quoted field.
        QTest::newRow("empty quoted field is one quote")
            << QByteArray("\"\",x") << Records{{"\"", "x"}};
        // Quotes only switch quoting on and off inside a field: a"b,c"d is one field ab,cd,
        // because the comma falls inside the quotation.
        QTest::newRow("quotations anywhere in a field")
            << QByteArray("a\"b,c\"d,e") << Records{{"ab,cd", "e"}};
        QTest::newRow("three lines of notes, bare LF")
            << QByteArray("x,\"one\ntwo\nthree\",y\nz")
            << Records{{"x", "one\r\ntwo\r\nthree", "y"}, {"z"}};
        QTest::newRow("line end inside a quotation, lone CR")
            << QByteArray("\"a\rb\"") << Records{{"a\r\nb"}};
        QTest::newRow("quotes on two lines are no pair")
            << QByteArray("a\"\n\"b") << Records{{"a\r\nb"}};
        QTest::newRow("quotation open at the end drops the field")
            << QByteArray("a,b,\"c\nd") << Records{{"a", "b"}};
        QTest::newRow("empty and blank lines")
            << QByteArray("\n  \nx") << Records{{""}, {"  "}, {"x"}};
        QTest::newRow("empty file") << QByteArray() << Records{};
    }

    void parse() {
        QFETCH(QByteArray, file);
        QFETCH(Records, expected);
        QBuffer whole(&file);
        whole.open(QIODevice::ReadOnly);
        // The same bytes read whole and read one byte at a time must give the same records.
        QCOMPARE(parseAll(whole), expected);
        TrickleDevice trickle(file);
        QCOMPARE(parseAll(trickle), expected);
    }

    void refusal_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        // E7 and E3 are not valid UTF-8 in this position, and the message names the line the bad
        // bytes are on.
        QTest::newRow("Windows code page")
            << QByteArray("ok,line\nA\xE7\xE3o,x\n")
            << QStringLiteral("not UTF-8 text (invalid byte sequence on line 2)");
        QTest::newRow("overlong form") << QByteArray("a\xC0\xAF") << QStringLiteral("not UTF-8");
        QTest::newRow("surrogate") << QByteArray("a\xED\xA0\x80") << QStringLiteral("not UTF-8");
        QTest::newRow("cut at the end") << QByteArray("a\xE2\x82") << QStringLiteral("not UTF-8");
        // The length is given because the data contains NUL, which would otherwise end the
        // literal.
        QTest::newRow("NUL byte") << QByteArray("a,b\nc\0d", 7)
                                  << QStringLiteral("NUL character on line 2");
        // The data contain NUL bytes and invalid UTF-8; with the explicit length of 16, the
        // refusal is on encoding.
        QTest::newRow("binary file")
            << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << QStringLiteral("not UTF-8");
    }

    void refusal() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QBuffer device(&file);
        device.open(QIODevice::ReadOnly);
        try {
            // Any record that is refused must throw an Error whose message contains the reason.
            parseAll(device);
            QFAIL("accepted");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    void importAddsRecordsWithFreshGuids() {
        TestVault vault;
        Database db;
        vault.create(db);
        const QString file = QDir(vault.home()).filePath(QStringLiteral("in.csv"));
        // The header line is imported as a record too; the second line has 14 fields, then come an
        // 11-field line, an empty line, and twelve fields of which nine are empty.
        writeFile(file,
                  "categoria,tipo,descrição,l1,v1,l2,v2,l3,v3,l4,v4,notas\n"
                  "Bancos,Conta,\"BPI, online\",User:,ana,Password:,\"x\"\"y\",url:,u,o:,p,"
                  "\"linha 1\nlinha 2\",extra,more\n"
                  "only,eleven,fields,1,2,3,4,5,6,7,8\n"
                  "\n"
                  "c,t,d,,,,,,,,,\n");
        // Three records are added: the header, the 14-field line cut to its first 12 fields, and
        // the last line; the short line and the empty line are skipped.
        QCOMPARE(ImportCSVToSQLCipher(file, db), 3);

        const ResultSet rows = db.query(QStringLiteral("SELECT * FROM vault ORDER BY rowid"));
        QCOMPARE(rows.rows.size(), 3);
        const QStringList texts = {"category",     "type",         "description",  "field1_label",
                                   "field1_value", "field2_label", "field2_value", "field3_label",
                                   "field3_value", "field4_label", "field4_value", "notes"};
        const QStringList second = {
            "Bancos", "Conta", "BPI, online", "User:", "ana", "Password:",
            "x\"y",   "url:",  "u",           "o:",    "p",   "linha 1\r\nlinha 2"};
        // Rows are in rowid order, so row 1 is the second line: its doubled quote is now one quote
        // and its LF inside the quotes is now CR LF.
        for (int i = 0; i < 12; ++i) QCOMPARE(rows.value(1, texts[i]).toString(), second[i]);
        QCOMPARE(rows.value(0, QStringLiteral("description")).toString(),
                 QStringLiteral("descrição"));

        const QRegularExpression guidForm(
            QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
        QSet<QString> guids;
        for (int r = 0; r < 3; ++r) {
            const QString guid = rows.value(r, QStringLiteral("guid")).toString();
            QVERIFY2(guidForm.match(guid).hasMatch(), qPrintable(guid));
            guids.insert(guid);
            // Fields that aren't in the CSV get fixed values: not deleted, mask 0, the two 1900
            // timestamps, and a creation time that is set.
            QCOMPARE(rows.value(r, QStringLiteral("deleted")).toInt(), 0);
            QCOMPARE(rows.value(r, QStringLiteral("field2_mask")).toInt(), 0);
            QCOMPARE(rows.value(r, QStringLiteral("synced_at")).toString(),
                     QStringLiteral("1900-01-01 00:00:01"));
            QCOMPARE(rows.value(r, QStringLiteral("deleted_at")).toString(),
                     QStringLiteral("1900-01-01 00:00:01"));
            QVERIFY(!rows.value(r, QStringLiteral("created_at")).toString().isEmpty());
        }
        // The three imported guids are all different.
        QCOMPARE(guids.size(), 3);
    }

    void guidsAreFreshAndWellFormed() {
        const QRegularExpression form(QStringLiteral(
            "^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$"));
        QSet<QString> seen;
        // More than one batch of random bytes.
        for (int i = 0; i < 1000; ++i) {
            const QString guid = NewGuid();
            QVERIFY2(form.match(guid).hasMatch(), qPrintable(guid));
            seen.insert(guid);
        }
        // No guid repeats in a thousand.
        QCOMPARE(seen.size(), 1000);
    }

    // An import's guids are fresh v4 guids that ascend in the file's order, whatever its line ends,
    // for a file as for a second file into the same vault.
    void importedGuidsAscendInFileOrder_data() {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("lone CR") << QByteArray("\r");
    }

    void importedGuidsAscendInFileOrder() {
        QFETCH(QByteArray, lineEnd);
        TestVault vault;
        Database db;
        vault.create(db);
        const QString path = QDir(vault.home()).filePath(QStringLiteral("in.csv"));
        const QRegularExpression form(QStringLiteral(
            "^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$"));
        QSet<QString> seen;
        // The same vault gets two imports, of 40 and then 7 records, so the second import's guids
        // are checked against the first's.
        for (const int records : {40, 7}) {
            QByteArray file;
            for (int i = 0; i < records; ++i) {
                // A value over three lines and a short record take lines without a record.
                if (i == 3) file += "c,t,\"d" + lineEnd + "e" + lineEnd + "f\",,,,,,,,," + lineEnd;
                // At i == 5 a two-field line is skipped, so each file adds records + 1 rows: its
                // own records plus the three-line one.
                if (i == 5) file += "short,record" + lineEnd;
                file += twelve(QByteArray::number(i)) + lineEnd;
            }
            writeFile(path, file);
            // The vault starts empty and rowids grow from 1, so the number of guids seen so far is
            // the last rowid before this import.
            const qint64 before = seen.size();
            QCOMPARE(ImportCSVToSQLCipher(path, db), records + 1);
            const ResultSet rows = db.query(
                QStringLiteral("SELECT guid FROM vault WHERE rowid > ? ORDER BY rowid"), {before});
            QCOMPARE(rows.rows.size(), records + 1);
            QString previous;
            for (const Row& row : rows.rows) {
                const QString guid = row.at(0).toString();
                QVERIFY2(form.match(guid).hasMatch(), qPrintable(guid));
                // As strings, each guid sorts after the previous row's guid, so guids rise in file
                // order.
                QVERIFY2(guid > previous, qPrintable(previous + QLatin1Char(' ') + guid));
                previous = guid;
                seen.insert(guid);
            }
        }
        // 41 plus 8 distinct guids across both imports.
        QCOMPARE(seen.size(), 40 + 1 + 7 + 1);
    }

    // A failing insert, a read error and every refused file leave the vault exactly as it was.
    void failedImportChangesNothing_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        const QByteArray good = twelve("a") + "\n" + twelve("b") + "\n";
        // The third record's category, boom, makes the trigger abort the insert after two records
        // have already gone in.
        QTest::newRow("insert fails on the third record")
            << good + twelve("boom") + "\n" + twelve("c") << QStringLiteral("no boom");
        // "Fran\xE7" and "a" are kept apart so the escape doesn't swallow the a; E7 followed by a
        // is not valid UTF-8.
        QTest::newRow("code page after good lines") << good + twelve(
                                                                  "Fran\xE7"
                                                                  "a")
                                                    << QStringLiteral("not UTF-8");
        // The length 3 keeps the NUL inside the data.
        QTest::newRow("NUL after good lines")
            << good + QByteArray("x\0y", 3) << QStringLiteral("NUL");
    }

    void failedImportChangesNothing() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        TestVault vault;
        Database db;
        vault.create(db);
        addRecord(db, QStringLiteral("{A}"), QStringLiteral("kept"));
        // The trigger aborts any insert with category boom and sets the message the import must
        // pass on.
        db.exec(
            QStringLiteral("CREATE TRIGGER no_boom BEFORE INSERT ON vault WHEN "
                           "NEW.category = 'boom' BEGIN SELECT RAISE(ABORT, 'no boom'); END"));
        const QList<Row> before = vaultRows(db);
        const QString path = QDir(vault.home()).filePath(QStringLiteral("bad.csv"));
        writeFile(path, file);
        try {
            ImportCSVToSQLCipher(path, db);
            QFAIL("imported");
        } catch (const Error& e) {
            // Every import failure is reported with this prefix and the cause after it.
            QVERIFY2(e.message().startsWith(QStringLiteral("Error importing CSV: ")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        // The two good records before the failure were not kept either.
        QCOMPARE(vaultRows(db), before);
        // No transaction stays open: the next import goes through.
        db.exec(QStringLiteral("DROP TRIGGER no_boom"));
        // After the trigger is dropped, a one-record file must import, which could not happen
        // inside a transaction left open.
        writeFile(path, twelve("after"));
        QCOMPARE(ImportCSVToSQLCipher(path, db), 1);
    }

    void readErrorAndMissingFile() {
        TestVault vault;
        Database db;
        vault.create(db);
        // 20000 identical lines, so the failure falls mid-file after many records have already
        // been read.
        const QByteArray lines = (twelve("x") + "\n").repeated(20000);
        FailingDevice device(lines, lines.size() / 2);
        try {
            // This overload reads from the device directly.
            ImportCSVToSQLCipher(device, db);
            QFAIL("imported");
        } catch (const Error& e) {
            // The device's error string is passed through into the message.
            QCOMPARE(
                e.message(),
                QStringLiteral("Error importing CSV: could not read the file: Input/output error"));
        }
        // The records read before the read error are not kept.
        QVERIFY(vaultRows(db).isEmpty());

        const QString gone = QDir(vault.home()).filePath(QStringLiteral("gone.csv"));
        // A missing file and a directory are both refused when opened, with the path in the
        // message.
        for (const QString& path : {gone, vault.home()}) {
            try {
                ImportCSVToSQLCipher(path, db);
                QFAIL("imported");
            } catch (const Error& e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("Could not open ") + path),
                         qPrintable(e.message()));
            }
        }
        QVERIFY(vaultRows(db).isEmpty());
    }

    // The import's rule stays (short records skipped, long ones cut to 12 fields), but the result
    // names them, by the line where each record starts; empty and blank lines are only spacing.
    void leftOutRecordsAreReported_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("added");
        QTest::addColumn<QStringList>("english");
        QTest::addColumn<QStringList>("portuguese");
        QTest::newRow("short, long, a short one over two lines, spacing")
            << twelve("a") +
                   "\n"
                   "only,eleven,fields,1,2,3,4,5,6,7,8\n"
                   "\n"
                   "   \n" +
                   twelve("b") +
                   ",an unquoted, comma in the notes\n"
                   "x,\"two\nlines\",y\r\n" +
                   twelve("c")
            << 3
            << QStringList{"Rows skipped (fewer than 12 fields): 2 (lines 2, 6)",
                           "Rows cut to their first 12 fields (more than 12): 1 (line 5)"}
            << QStringList{"Linhas ignoradas (menos de 12 campos): 2 (linhas 2, 6)",
                           "Linhas cortadas nos 12 primeiros campos (mais de 12): 1 (linha 5)"};
        // Seven one-field lines, 1 to 7, and six lines of 13 fields, 8 to 13: each report names
        // only the first five lines and ends with ...
        QTest::newRow("more than five of each: the first five lines")
            << QByteArray("s\n").repeated(7) + (twelve("l") + ",x\n").repeated(6) << 6
            << QStringList{"Rows skipped (fewer than 12 fields): 7 (lines 1, 2, 3, 4, 5, ...)",
                           "Rows cut to their first 12 fields (more than 12): 6 (lines 8, 9, "
                           "10, 11, 12, ...)"}
            << QStringList{"Linhas ignoradas (menos de 12 campos): 7 (linhas 1, 2, 3, 4, 5, ...)",
                           "Linhas cortadas nos 12 primeiros campos (mais de 12): 6 (linhas 8, "
                           "9, 10, 11, 12, ...)"};
        // A file with every record whole and an empty line between them gives an empty report.
        QTest::newRow("every record whole")
            << twelve("a") + "\n\n" + twelve("b") << 2 << QStringList{} << QStringList{};
    }

    void leftOutRecordsAreReported() {
        QFETCH(QByteArray, file);
        QFETCH(int, added);
        QFETCH(QStringList, english);
        QFETCH(QStringList, portuguese);
        TestVault vault;
        Database db;
        vault.create(db);
        const QString path = QDir(vault.home()).filePath(QStringLiteral("in.csv"));
        writeFile(path, file);
        // The result counts the added records and keeps what the report needs about the left-out
        // lines.
        const CsvImportResult result = ImportCsvFile(path, db, {});
        QCOMPARE(result.added, added);
        QCOMPARE(vaultRows(db).size(), added);
        // The language is switched after the import, so the report text is built when
        // importLeftOutReport is called.
        installLanguage(LangPT);
        QCOMPARE(importLeftOutReport(result), portuguese);
        // English is installed again so later tests still see English messages.
        installLanguage(LangEN);
        QCOMPARE(importLeftOutReport(result), english);
    }

    // One endless line is refused after the first megabyte instead of filling the memory.
    void hugeSingleLine() {
        TestVault vault;
        Database db;
        vault.create(db);
        const QString path = QDir(vault.home()).filePath(QStringLiteral("huge.csv"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray block = twelve("x");
            // twelve("x") is 31 bytes, so 33825 copies make a block of 1048575 bytes with no line
            // end in it.
            block = block.repeated((1 << 20) / block.size());
            while (file.size() < 100 * 1024 * 1024) QVERIFY(file.write(block) == block.size());
        }
        try {
            ImportCSVToSQLCipher(path, db);
            QFAIL("imported");
        } catch (const Error& e) {
            // The limit is hit on the first line.
            QVERIFY2(e.message().contains(QStringLiteral("the record on line 1 is longer than")),
                     qPrintable(e.message()));
        }
        QVERIFY(vaultRows(db).isEmpty());
        // The 100 MiB file is removed so it doesn't outlast the test.
        QFile::remove(path);
    }

    void fieldsReadBack_data() {
        QTest::addColumn<QString>("value");
        // Values with quotes at either end, commas, CR LF, leading and trailing blanks, multi-byte
        // characters and a leading byte-order mark.
        for (const char* text :
             {"", "plain", "\"", "\"\"", "\"\"\"", ",", "\",\"", "a\"b,c", "\"start", "end\"",
              "\r\n", "\"\r\n\"", "x,\"y\"\r\nz\"", " blank ", "ação çÇ 😀",
              "\xEF\xBB\xBF"
              "bom first"}) {
            const QString value = QString::fromUtf8(text);
            QString name = value;
            // CR and LF are replaced in the row name so test names print on one line.
            name.replace(QLatin1Char('\r'), QStringLiteral("<CR>"))
                .replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
            QTest::newRow(qPrintable(QLatin1Char('[') + name + QLatin1Char(']'))) << value;
        }
    }

    void fieldsReadBack() {
        QFETCH(QString, value);
        // The value is put in the first, a middle and the last field, where quoting at the start
        // and at the end of a record both count.
        QStringList fields(12, QStringLiteral("f"));
        fields[0] = value;
        fields[5] = value;
        fields[11] = value;
        // The export writes a byte-order mark first, so a value's own mark survives too.
        QByteArray bytes = "\xEF\xBB\xBF" + csvRecord(fields).toUtf8() + "\r\n";
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        // Whatever csvRecord writes must parse back to exactly the twelve fields.
        QCOMPARE(parseAll(device), Records{fields});
    }

    void exportThenImportGivesBackEveryText() {
        TestVault vault;
        Database db;
        vault.create(db);
        const QStringList tricky = {
            QStringLiteral("Ação \"quoted\", comma"), QStringLiteral("line 1\r\nline 2"),
            QStringLiteral("\""), QStringLiteral(""), QStringLiteral("  blanks  "),
            QStringLiteral("x,\"y\"\r\n\"z"), QStringLiteral("ñ😀"),
            // What a spreadsheet would run comes back as it was.
            QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("+1"), QStringLiteral("-1"),
            QStringLiteral("@SUM(1)"), QStringLiteral("\tTab"),
            QStringLiteral("\r\nline break first")};
        // Each row rotates the 13 values over its 12 fields, so every value falls in every field
        // in one of the 13 rows.
        for (int i = 0; i < tricky.size(); ++i) {
            QVariantList values = {QStringLiteral("{G%1}").arg(i)};
            for (int f = 0; f < 12; ++f) values.append(tricky.at((i + f) % tricky.size()));
            db.exec(QStringLiteral("INSERT INTO vault (guid, category, type, description, "
                                   "field1_label, field1_value, field2_label, field2_value, "
                                   "field3_label, field3_value, field4_label, field4_value, notes) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    values);
        }
        // A deleted record is never exported.
        addRecord(db, QStringLiteral("{DELETED}"), QStringLiteral("not exported"), true);
        const QString columns = QStringLiteral(
            "category, type, description, field1_label, field1_value, field2_label, field2_value, "
            "field3_label, field3_value, field4_label, field4_value, notes");
        const QString texts = QStringLiteral("SELECT ") + columns +
                              QStringLiteral(" FROM vault WHERE NOT deleted ORDER BY rowid");
        const QList<Row> original = db.query(texts).rows.toList();

        const QString file = QDir(vault.home()).filePath(QStringLiteral("out.csv"));
        // The result is the number of rows written: the 13 rows not deleted.
        QCOMPARE(ExportVaultToCSV(db, file), tricky.size());
        // Every secret in the clear: nobody but the owner may read it.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        // Group and others have neither read nor write permission, and the owner can read.
        QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(file) & QFileDevice::ReadOwner);
        QVERIFY(readFile(file).startsWith("\xEF\xBB\xBF"));
        // The deleted record's text isn't in the file at all.
        QVERIFY(!readFile(file).contains("not exported"));

        db.exec(QStringLiteral("DELETE FROM vault"));
        // The file is imported into the emptied vault and has to give back all 13 rows.
        QCOMPARE(ImportCSVToSQLCipher(file, db), tricky.size());
        // The texts come back exactly, in rowid order, including those a spreadsheet would treat
        // as formulas.
        QCOMPARE(db.query(texts).rows.toList(), original);
    }

    // The format has only CR LF for a line break inside a value: other line ends come back as it.
    void loneLineFeedsComeBackAsCrLf() {
        // Empty fields make every field but the notes trivial.
        QStringList fields(12, QString());
        fields[11] = QStringLiteral("a\nb\rc");
        QByteArray bytes = csvRecord(fields).toUtf8();
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        // The bare LF and the lone CR both come back as CR LF.
        QCOMPARE(parseAll(device).value(0).value(11), QStringLiteral("a\r\nb\r\nc"));
    }

    void exportRefusesAnUnwritablePlace() {
        TestVault vault;
        Database db;
        vault.create(db);
        // None of no/such/dir exists.
        const QString target = QDir(vault.home()).filePath(QStringLiteral("no/such/dir/out.csv"));
        // The export doesn't create the folders and throws.
        QVERIFY_THROWS_EXCEPTION(Error, ExportVaultToCSV(db, target));
        // No file is left after the failure.
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_GUILESS_MAIN(TestCsv)
#include "test_csv.moc"

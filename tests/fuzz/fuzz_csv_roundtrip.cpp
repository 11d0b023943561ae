// Records exported as CSV and imported again. The input describes up to five records (texts,
// NULLs, the deleted flag); they are written to an in-memory vault, exported to a file and
// imported into a second in-memory vault. Checks: every record that is not deleted comes back,
// in order, with a fresh guid and the same twelve texts, where NULL reads back as the empty text
// and every line end inside a value (CR LF, lone CR, lone LF) as CR LF. Texts hold no NUL: the
// import refuses files with one.

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "maintenance/CsvExport.h"
#include "maintenance/CsvImport.h"
#include "tests/fuzz/FuzzSupport.h"

using karvel::Database;
using karvel::fuzz::require;
using karvel::fuzz::visible;

namespace {

const QStringList kColumns = {
    QStringLiteral("category"),     QStringLiteral("type"),         QStringLiteral("description"),
    QStringLiteral("field1_label"), QStringLiteral("field1_value"), QStringLiteral("field2_label"),
    QStringLiteral("field2_value"), QStringLiteral("field3_label"), QStringLiteral("field3_value"),
    QStringLiteral("field4_label"), QStringLiteral("field4_value"), QStringLiteral("notes")};

Database& source() {
    return karvel::fuzz::memoryVault(0);
}
Database& target() {
    return karvel::fuzz::memoryVault(1);
}
QString exportPath() {
    // On a memory file system where there is one: the export syncs its file to the disk.
    static const QString folder = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                      ? QStringLiteral("/dev/shm")
                                      : QDir::tempPath();
    static const QString path = QDir(folder).filePath(
        QStringLiteral("karvel-fuzz-%1.csv").arg(QCoreApplication::applicationPid()));
    return path;
}

QString lineEndsAsCrLf(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += QStringLiteral("\r\n");
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    source().exec(QStringLiteral("DELETE FROM vault"));
    target().exec(QStringLiteral("DELETE FROM vault"));

    QVector<QStringList> expected;
    const int records = input.ConsumeIntegralInRange(0, 5);
    for (int r = 0; r < records; ++r) {
        QVariantList values = {QStringLiteral("{%1}").arg(r)};
        QStringList texts;
        for (int i = 0; i < kColumns.size(); ++i) {
            if (input.ConsumeIntegralInRange(0, 15) == 0) {
                values.append(QVariant(QMetaType::fromType<QString>()));
                texts.append(QString());
                continue;
            }
            QString text = QString::fromStdString(input.ConsumeRandomLengthString(80));
            text.remove(QChar(0));
            values.append(text);
            texts.append(lineEndsAsCrLf(text));
        }
        const bool deleted = input.ConsumeIntegralInRange(0, 3) == 0;
        values.append(deleted ? 1 : 0);
        if (!deleted) expected.append(texts);
        source().exec(QStringLiteral("INSERT INTO vault (guid, ") + kColumns.join(u',') +
                          QStringLiteral(", deleted) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                      values);
    }

    const int written = karvel::ExportVaultToCSV(source(), exportPath());
    require(written == expected.size(), "every record that is not deleted is exported");
    const int added = karvel::ImportCSVToSQLCipher(exportPath(), target());
    QFile::remove(exportPath());
    require(added == expected.size(), "every exported record is imported",
            QStringLiteral("added %1, expected %2").arg(added).arg(expected.size()));

    const karvel::ResultSet rows =
        target().query(QStringLiteral("SELECT guid, ") + kColumns.join(u',') +
                       QStringLiteral(" FROM vault ORDER BY rowid"));
    require(rows.rows.size() == expected.size(), "the imported vault holds the records");
    QSet<QString> guids;
    for (qsizetype r = 0; r < rows.rows.size(); ++r) {
        const QString guid = rows.rows[r].at(0).toString();
        require(guid.size() == 38 && !guids.contains(guid), "each record gets a fresh guid", guid);
        guids.insert(guid);
        QStringList got;
        for (int i = 1; i <= kColumns.size(); ++i) got.append(rows.rows[r].at(i).toString());
        require(got == expected[r], "an exported record reads back the same",
                QStringLiteral("got %1\nexpected %2").arg(visible(got), visible(expected[r])));
    }
    return 0;
}

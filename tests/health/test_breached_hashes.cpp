// The breached-password list searched in place: look-ups at the ends, in the middle and between
// lines, both line ends, and the files the search refuses.
#include <QTemporaryDir>
#include <QTest>

#include "health/BreachedHashes.h"
#include "i18n/Interface.h"
#include "platform/Error.h"
#include "tests/health/HealthFixture.h"

using namespace karvel;
using namespace karvel::health;
using namespace karvel::test;

namespace {

QByteArray digestOf(const QByteArray& line) {
    return QByteArray::fromHex(line.left(40));
}

// A hash just above the given one (same length), so that it falls between two lines.
QByteArray nextHash(const QByteArray& hex) {
    QByteArray digest = QByteArray::fromHex(hex);
    for (qsizetype i = digest.size() - 1; i >= 0; --i) {
        digest[i] = char(quint8(digest[i]) + 1);
        if (digest[i] != 0) break;
    }
    return digest;
}

}  // namespace

class TestBreachedHashes : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { installLanguage(LangEN); }
    void finds_data();
    void finds();
    void emptyFile();
    void refuses_data();
    void refuses();
    void missingFile();

  private:
    QTemporaryDir dir_;
};

void TestBreachedHashes::finds_data() {
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<bool>("lastLineEnded");
    QTest::newRow("LF") << QByteArray("\n") << true;
    QTest::newRow("CR LF") << QByteArray("\r\n") << true;
    QTest::newRow("LF, last line unended") << QByteArray("\n") << false;
    QTest::newRow("CR LF, last line unended") << QByteArray("\r\n") << false;
}

void TestBreachedHashes::finds() {
    QFETCH(QByteArray, lineEnd);
    QFETCH(bool, lastLineEnded);
    const QString path = dir_.filePath(QStringLiteral("finds.txt"));
    const QList<QByteArray> lines = writeBreachedFile(path, {}, 1001, lineEnd);
    if (!lastLineEnded) {
        QFile file(path);
        QVERIFY(file.resize(file.size() - lineEnd.size()));
    }
    BreachedHashFile breached(path);
    // Every line is found with its count: the first, the last and all between.
    for (const QByteArray& line : lines)
        QCOMPARE(breached.count(digestOf(line)), line.mid(41).toLongLong());
    // Hashes that are not there: below the first line, above the last, between two lines.
    QCOMPARE(breached.count(QByteArray(20, '\0')), 0);
    QCOMPARE(breached.count(QByteArray(20, '\xff')), 0);
    for (int i = 0; i + 1 < lines.size(); i += 97) {
        QVERIFY(nextHash(lines.at(i).left(40)) != digestOf(lines.at(i + 1)));
        QCOMPARE(breached.count(nextHash(lines.at(i).left(40))), 0);
    }
}

void TestBreachedHashes::emptyFile() {
    const QString path = dir_.filePath(QStringLiteral("empty.txt"));
    writeBreachedFile(path, {}, 0);
    BreachedHashFile breached(path);
    QCOMPARE(breached.count(QByteArray(20, '\x11')), 0);
}

void TestBreachedHashes::refuses_data() {
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QString>("error");
    const QString malformed = QStringLiteral(
        "the breached-password file has a line that is not a SHA-1 hash (40 hexadecimal digits), a "
        "colon and a count, at byte ");
    QTest::newRow("39 digits") << QByteArray("7C4A8D09CA3762AF61E59520943DC26494F8941:12")
                               << malformed;
    QTest::newRow("a letter past F")
        << QByteArray("7C4A8D09CA3762AF61E59520943DC26494F8941G:12") << malformed;
    QTest::newRow("no count") << QByteArray("7C4A8D09CA3762AF61E59520943DC26494F89411:")
                              << malformed;
    QTest::newRow("no colon") << QByteArray("7C4A8D09CA3762AF61E59520943DC26494F89411 12")
                              << malformed;
    QTest::newRow("blank line") << QByteArray() << malformed;
    QTest::newRow("overlong line") << QByteArray(300, 'A') << malformed;
    QTest::newRow("out of order") << QByteArray("reverse")
                                  << QStringLiteral(
                                         "the breached-password file is not ordered by "
                                         "hash (the line at byte ");
}

void TestBreachedHashes::refuses() {
    QFETCH(QByteArray, replacement);
    QFETCH(QString, error);
    const QString path = dir_.filePath(QStringLiteral("refused.txt"));
    QList<QByteArray> lines = writeBreachedFile(path, {}, 64);
    if (replacement == "reverse") {
        std::reverse(lines.begin(), lines.end());
    } else {
        // Lines of one length: the search's first probe, at the middle byte, reads the middle line.
        for (qsizetype i = 31; i <= 33; ++i) lines[i] = replacement;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& line : lines) file.write(line + '\n');
    file.close();

    BreachedHashFile breached(path);
    // Looked for from both sides of the middle, the search meets the bad line every time.
    for (const QByteArray& wanted : {QByteArray(20, '\x01'), QByteArray(20, '\xfe')}) {
        try {
            breached.count(wanted);
            QFAIL("the search went past the bad line");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
        }
    }
}

void TestBreachedHashes::missingFile() {
    const QString path = dir_.filePath(QStringLiteral("not-there.txt"));
    try {
        BreachedHashFile breached(path);
        QFAIL("opened a file that is not there");
    } catch (const Error& e) {
        QVERIFY2(e.message().startsWith(
                     QStringLiteral("could not open the breached-password file ") + path),
                 qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestBreachedHashes)
#include "test_breached_hashes.moc"

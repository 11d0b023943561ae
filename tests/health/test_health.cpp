// The password health report on a fixture vault: weak, reused, old and breached findings, what
// counts as a password, cancelling, progress, and that no password reaches the report.
#include <QTemporaryDir>
#include <QTest>

#include "health/HealthReport.h"
#include "i18n/Interface.h"
#include "platform/Error.h"
#include "tests/health/HealthFixture.h"

using namespace karvel;
using namespace karvel::health;
using namespace karvel::test;

namespace {

// kind guid:detail-for-programs, one a finding, in the report's order.
QStringList summary(const HealthReport& report) {
    QStringList out;
    for (const Finding& f : report.findings)
        out.append(
            kindKeyword(f.kind) + QLatin1Char(' ') + f.guid + QLatin1Char(':') +
            (f.kind == FindingKind::Weak ? QString(f.failsRule ? "rule" : "") : findingData(f)));
    return out;
}

}  // namespace

// Calls runHealthReport directly on db_, which initTestCase opens once and cleanupTestCase closes.
// The clock is fixed at kReportDay, so the record ages are the same on every run.
class TestHealth : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase() { db_.close(); }
    void findings();
    void breached();
    void breachedFileRefused();
    void noPasswordInReport();
    void cancels_data();
    void cancels();
    void details();

  private:
    HealthReport run(const QString& breachedFile = {});

    TestVault vault_;
    Database db_;
    QTemporaryDir dir_;
};

void TestHealth::initTestCase() {
    installLanguage(LangEN);
    makeHealthVault(vault_);
    db_.setConnection(vault_.databasePath(), kPassword);
}

// Uses a fresh cancel flag that stays false and passes no progress callback.
HealthReport TestHealth::run(const QString& breachedFile) {
    std::atomic<bool> cancel{false};
    return runHealthReport(db_, {.breachedFile = breachedFile, .now = kReportDay}, cancel);
}

void TestHealth::findings() {
    const HealthReport report = run();
    QVERIFY(!report.cancelled);
    QVERIFY(!report.breachedChecked);
    QCOMPARE(report.records, 9);  // the deleted one left out
    // Webmail, the pair, Antigo, Forte, Frase, Nunca alterado; not the one-time code nor "User:".
    QCOMPARE(report.passwords, 7);
    // Forte has sixteen characters of four kinds, so it is not weak. Nunca alterado is not old
    // because its created_at falls within the year before kReportDay, even though its updated_at
    // is much older. Both weak findings fail the strength rule.
    QCOMPARE(summary(report),
             (QStringList{"weak {P}:rule", "weak {W}:rule", "reused {R1}:group=1;size=2",
                          "reused {R2}:group=1;size=2", "old {O}:changed=2020-01-01"}));
    QCOMPARE(report.count(FindingKind::Weak), 2);
    QCOMPARE(report.count(FindingKind::Reused), 2);
    QCOMPARE(report.count(FindingKind::Old), 1);
    QCOMPARE(report.count(FindingKind::Breached), 0);
    // zxcvbn: a dictionary word with a digit is far under the line, the long phrase far above it
    // (it is weak by the strength rule alone).
    for (const Finding& f : report.findings) {
        // The weak detail text quotes 26.6 bits as this line.
        if (f.guid == "{W}") QVERIFY2(f.entropyBits < kWeakEntropyBits, qPrintable(findingData(f)));
        if (f.guid == "{P}") QVERIFY2(f.entropyBits > 60, qPrintable(findingData(f)));
    }
}

// The listed hashes end up on the very first and last lines of the file, so the search is tried at
// both ends and once in between, with CR LF line ends.
void TestHealth::breached() {
    const QString path = dir_.filePath(QStringLiteral("breached.txt"));
    // Forte's password sorts first in the file and Webmail's last (the fillers below and above
    // them are dropped); Antigo's lies between; the pair's is not in the file at all.
    const QByteArray first = sha1Hex(QStringLiteral("Hj7$kL2#nB5!qW8e"));
    const QByteArray last = sha1Hex(QStringLiteral("password1"));
    const QByteArray between = sha1Hex(QStringLiteral("Zq8#mP2!vL9@wX4$"));
    // The trimming below depends on this order; if the hashes sorted another way it would drop
    // listed lines.
    QVERIFY(first < between && between < last);
    const QList<QByteArray> lines =
        writeBreachedFile(path, {{first, 7}, {last, 2413945}, {between, 42}}, 200, "\r\n");
    QList<QByteArray> kept;
    for (const QByteArray& line : lines) {
        const QByteArray hash = line.left(40);
        if (hash == first || hash == last || (hash > first && hash < last)) kept.append(line);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& line : kept) file.write(line + "\r\n");
    file.close();
    // Fillers must remain between the ends, or the file would hold only the three listed lines.
    QVERIFY(kept.size() > 3);
    QCOMPARE(kept.first().left(40), first);
    QCOMPARE(kept.last().left(40), last);
    // The reused pair's hash must be absent, so that it gives no breached finding.
    QVERIFY(!kept.join().contains(sha1Hex(QStringLiteral("Tr0ub4dor&3xK!long"))));

    const HealthReport report = run(path);
    QVERIFY(report.breachedChecked);
    // Each breached finding carries the count written for its hash.
    QCOMPARE(
        summary(report).filter(QStringLiteral("breached")),
        (QStringList{"breached {O}:seen=42", "breached {S}:seen=7", "breached {W}:seen=2413945"}));
}

// A single malformed line makes the whole report throw, not return a report with breached
// unchecked.
void TestHealth::breachedFileRefused() {
    const QString path = dir_.filePath(QStringLiteral("bad.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a hash list\n");
    file.close();
    std::atomic<bool> cancel{false};
    try {
        runHealthReport(db_, {.breachedFile = path, .now = kReportDay}, cancel);
        QFAIL("a malformed list went through");
    } catch (const Error& e) {
        QVERIFY2(e.message().startsWith(
                     "the breached-password file has a line that is not a SHA-1 hash"),
                 qPrintable(e.message()));
    }
}

// Every fixture value is listed, including the deleted record's and those that are not passwords.
// All the text a finding can show is then checked in both languages.
void TestHealth::noPasswordInReport() {
    const QString path = dir_.filePath(QStringLiteral("all.txt"));
    QList<QPair<QByteArray, qint64>> listed;
    for (const HealthRec& r : healthRecords()) listed.append({sha1Hex(r.value2), 1});
    writeBreachedFile(path, listed, 10);
    for (const TLanguage language : {LangEN, LangPT}) {
        installLanguage(language);
        const HealthReport report = run(path);
        QVERIFY(report.count(FindingKind::Breached) > 0);
        for (const Finding& f : report.findings) {
            const QString shown = f.guid + f.description + kindName(f.kind) + kindKeyword(f.kind) +
                                  findingDetail(f) + findingData(f);
            for (const HealthRec& r : healthRecords())
                QVERIFY2(!shown.contains(r.value2), qPrintable(shown));
        }
    }
    // Puts English back for the tests that compare English texts.
    installLanguage(LangEN);
}

// Either the flag is already set, or the first progress call sets it.
void TestHealth::cancels_data() {
    QTest::addColumn<bool>("atStart");
    QTest::newRow("before the first record") << true;
    QTest::newRow("from the progress report") << false;
}

void TestHealth::cancels() {
    QFETCH(bool, atStart);
    std::atomic<bool> cancel{atStart};
    QList<qint64> seen;
    const HealthReport report =
        runHealthReport(db_, {.breachedFile = {}, .now = kReportDay}, cancel,
                        [&](HealthStage stage, qint64 done, qint64 total) {
                            QCOMPARE(stage, HealthStage::Records);
                            QCOMPARE(total, 9);
                            seen.append(done);
                            cancel = true;
                        });
    QVERIFY(report.cancelled);
    QCOMPARE(report.records, 0);
    QVERIFY(report.findings.isEmpty());
    // In both rows the callback runs once, with 0 of 9, and the report returns before it reads any
    // record.
    QCOMPARE(seen, QList<qint64>{0});
}

// Checks the progress stages and the English texts of each finding, with a five-filler list
// holding Webmail's password.
void TestHealth::details() {
    const QString path = dir_.filePath(QStringLiteral("details.txt"));
    writeBreachedFile(path, {{sha1Hex(QStringLiteral("password1")), 12}}, 5);
    QList<std::tuple<HealthStage, qint64, qint64>> progress;
    std::atomic<bool> cancel{false};
    const HealthReport report =
        runHealthReport(db_, {.breachedFile = path, .now = kReportDay}, cancel,
                        [&](HealthStage stage, qint64 done, qint64 total) {
                            progress.append({stage, done, total});
                        });
    QCOMPARE(progress.first(), std::make_tuple(HealthStage::Records, qint64(0), qint64(9)));
    QVERIFY(progress.contains(std::make_tuple(HealthStage::Records, qint64(9), qint64(9))));
    // Six distinct passwords searched: the pair counts once.
    QCOMPARE(progress.last(), std::make_tuple(HealthStage::Breached, qint64(6), qint64(6)));

    QStringList texts;
    for (const Finding& f : report.findings)
        texts.append(f.description + " | " + kindName(f.kind) + " | " + findingDetail(f));
    // Two weak, two reused, one old and one breached finding.
    QCOMPARE(texts.size(), 6);
    // Frase fails only the strength rule, so its detail starts with the rule. Webmail's detail
    // gives the entropy first and then the rule.
    QVERIFY2(texts.at(0).startsWith("Frase | weak password | fewer than 8 characters or fewer "
                                    "than 3 of the kinds upper case, lower case, digit, symbol"),
             qPrintable(texts.at(0)));
    QVERIFY2(texts.at(1).startsWith("Webmail | weak password | about "), qPrintable(texts.at(1)));
    QVERIFY2(texts.at(1).contains(" bits of entropy, under 26.6; fewer than 8 characters"),
             qPrintable(texts.at(1)));
    QCOMPARE(texts.mid(2),
             (QStringList{"Banco A | reused password | group 1: 2 records share this password",
                          "Banco B | reused password | group 1: 2 records share this password",
                          "Antigo | not changed for a year | last changed on 2020-01-01",
                          "Webmail | breached password | seen 12 times in breaches"}));
}

QTEST_GUILESS_MAIN(TestHealth)
#include "test_health.moc"

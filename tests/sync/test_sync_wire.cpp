// The wire format: the record JSON writer's exact bytes, the readers, time stamps, the count
// reply and the fixed replies.
#include <QTest>

#include "i18n/Interface.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "sync/Protocol.h"
#include "sync/RecordJson.h"
#include "sync/SyncState.h"
#include "sync/WireTime.h"
#include "tests/support/TestVault.h"
#include "tests/sync/SyncTestUtil.h"

using namespace karvel;
using namespace karvel::sync;

namespace {

// Every JSON short escape plus the forward slash, which the expected bytes show written as \/.
// Reading back must give this exact text again.
const QString kAllEscapes = QStringLiteral("q\" bs\\ sl/ tab\t lf\n cr\r ff\f bk\b end");
// Slashes go out escaped, while ?, & and = stay literal in the expected bytes.
const QString kUrl = QStringLiteral("https://exemplo.pt/entrar?a=1&b=2");
const QString kAccents = QStringLiteral("Coração ação \u0001 €");

}  // namespace

// Each private slot is a QtTest case, and a slot ending in _data feeds rows to the slot of the
// same name, which then runs once per row.
class TestSyncWire : public QObject {
    Q_OBJECT
  private slots:
    // The log lines and errors pinned here are the English ones.
    void initTestCase() { installLanguage(LangEN); }
    void writerBytesAndReadingBack();
    void nullColumnsByWriter();
    void timeStampReader_data();
    void timeStampReader();
    void storedTimeStampsGoOutWithoutMilliseconds();
    void countReader_data();
    void countReader();
    void fixedReplies();
    void lineKinds_data();
    void lineKinds();
    void memberReaders();
    void portText_data();
    void portText();
    void summaryWordings_data();
    void summaryWordings();
};

// One record holding every tricky character is written and compared byte for byte with the
// expected JSON. It is then parsed back to check the round trip and the member order.
void TestSyncWire::writerBytesAndReadingBack() {
    test::TestVault vault;
    Database db;
    vault.create(db);
    // The second argument is updated_at with three millisecond digits, which the expected JSON
    // drops.
    test::insertRecord(db, QStringLiteral("{G1}"), QStringLiteral("2024-03-05 12:00:00.999"),
                       {{QStringLiteral("category"), QStringLiteral("Bancos")},
                        {QStringLiteral("type"), QStringLiteral("Cartão")},
                        {QStringLiteral("description"), kAllEscapes},
                        {QStringLiteral("field1_label"), QStringLiteral("User:")},
                        {QStringLiteral("field1_value"), QStringLiteral("joão")},
                        {QStringLiteral("field2_label"), QStringLiteral("Password:")},
                        {QStringLiteral("field2_value"), QStringLiteral("p\"w/\\")},
                        {QStringLiteral("field2_mask"), 1},
                        {QStringLiteral("field3_label"), QStringLiteral("url:")},
                        {QStringLiteral("field3_value"), kUrl},
                        {QStringLiteral("notes"), kAccents},
                        {QStringLiteral("deleted"), 1},
                        {QStringLiteral("created_at"), QStringLiteral("2024-03-05 07:08:09")}});

    // In Fail mode a record whose time stamp cannot be written gets an error and no JSON. Here
    // every stamp is valid, so the error must be empty.
    const std::vector<RecordLine> lines = readRecordLines(db, NullTimeStamp::Fail);
    QCOMPARE(lines.size(), size_t(1));
    QVERIFY(lines[0].error.isEmpty());
    QCOMPARE(lines[0].guid, QStringLiteral("{G1}"));
    // Members not passed to insertRecord still appear with defaults: false masks and an empty
    // field4 label and value. deleted_at and synced_at both carry the same fixed time stamp.
    const QByteArray expected =
        QStringLiteral(
            R"({"guid":"{G1}","category":"Bancos","type":"Cartão",)"
            R"("description":"q\" bs\\ sl\/ tab\t lf\n cr\r ff\f bk\b end",)"
            R"("field1_label":"User:","field1_value":"joão","field1_mask":false,)"
            R"("field2_label":"Password:","field2_value":"p\"w\/\\","field2_mask":true,)"
            R"("field3_label":"url:","field3_value":"https:\/\/exemplo.pt\/entrar?a=1&b=2",)"
            R"("field3_mask":false,"field4_label":"","field4_value":"","field4_mask":false,)"
            "\"notes\":\"Coração ação \u0001 €\",\"deleted\":true,"
            R"("created_at":"2024-03-05 07:08:09","updated_at":"2024-03-05 12:00:00",)"
            R"("deleted_at":"1900-01-01 00:00:01","synced_at":"1900-01-01 00:00:01"})")
            .toUtf8();
    QCOMPARE(lines[0].json, expected);

    const ParsedLine parsed = parseJsonLine(lines[0].json);
    QCOMPARE(parsed.kind, ParsedLine::Object);
    // 22 members: guid, category, type and description (4), three members for each of four fields
    // (12), notes and deleted (2), and four time stamps (4).
    QCOMPARE(parsed.object.size(), qsizetype(22));
    QCOMPARE(memberText(parsed.object, QStringLiteral("description")), kAllEscapes);
    QCOMPARE(memberText(parsed.object, QStringLiteral("field3_value")), kUrl);
    QCOMPARE(memberText(parsed.object, QStringLiteral("notes")), kAccents);
    // field2_mask and deleted were stored as 1, and both read back as JSON true.
    QCOMPARE(memberFlag(parsed.object, QStringLiteral("field2_mask")), true);
    QCOMPARE(memberFlag(parsed.object, QStringLiteral("deleted")), true);
    // The members go out in the fixed order.
    QStringList order;
    // The writer's member names must equal the test vault's column list, so the wire order and the
    // table's columns cannot drift apart unnoticed.
    for (const RecordMember& m : kRecordMembers) order.append(QLatin1String(m.name));
    QCOMPARE(order, test::kVaultColumns);
}

// Checks NULL columns and an unreadable time stamp under both NullTimeStamp modes.
void TestSyncWire::nullColumnsByWriter() {
    test::TestVault vault;
    Database db;
    vault.create(db);
    // An empty QVariant stores SQL NULL in these three columns.
    test::insertRecord(db, QStringLiteral("{A}"), QStringLiteral("2024-01-01 00:00:00"),
                       {{QStringLiteral("notes"), QVariant()},
                        {QStringLiteral("field1_mask"), QVariant()},
                        {QStringLiteral("created_at"), QVariant()}});
    // This record's updated_at is text the time stamp reader cannot accept.
    test::insertRecord(db, QStringLiteral("{B}"), QStringLiteral("not a date"));

    // A GET_RECORDS answer sends what it cannot write as a time stamp as the empty text.
    const std::vector<RecordLine> answer = readRecordLines(db, NullTimeStamp::Empty);
    QCOMPARE(answer.size(), size_t(2));
    const QJsonObject a = parseJsonLine(answer[0].json).object;
    // The "absent" default tells a missing member from an empty one, so the member must exist and
    // hold "".
    QCOMPARE(a.value(QStringLiteral("notes")).toString(QStringLiteral("absent")), QString());
    // The default true makes this fail if the member is missing or not a bool, so a NULL mask must
    // go out as false.
    QCOMPARE(a.value(QStringLiteral("field1_mask")).toBool(true), false);
    QCOMPARE(a.value(QStringLiteral("created_at")).toString(QStringLiteral("absent")), QString());
    // The raw bytes confirm the empty stamp stays in its place as "" and is not dropped.
    QVERIFY(answer[0].json.contains(R"("created_at":"",)"));
    QVERIFY(answer[1].json.contains(R"("updated_at":"",)"));

    // The send phase cannot send those records at all.
    const std::vector<RecordLine> offered = readRecordLines(db, NullTimeStamp::Fail);
    QCOMPARE(offered.size(), size_t(2));
    // Fail mode leaves the JSON empty and fills the error instead, so neither record can be
    // offered.
    QVERIFY(offered[0].json.isEmpty());
    QVERIFY(!offered[0].error.isEmpty());
    QVERIFY(!offered[1].error.isEmpty());
}

void TestSyncWire::timeStampReader_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");  // invalid: the reader fails
    // The expected values are in UTC with zero milliseconds, and QCOMPARE uses QDateTime equality.
    const QDateTime march(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
    QTest::newRow("standard") << "2024-03-05 07:08:09" << march;
    QTest::newRow("milliseconds ignored") << "2024-03-05 07:08:09.123" << march;
    // Other separators and a trailing Z are accepted, as long as the digit groups line up.
    QTest::newRow("other separators") << "2024/03/05T07.08.09Z" << march;
    // A one-digit second is accepted, while a one-digit hour (further down) is refused.
    QTest::newRow("short second") << "2024-03-05 07:08:9"
                                  << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
    QTest::newRow("leap day") << "2024-02-29 23:59:59"
                              << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC);
    // A row with an invalid QDateTime expects the reader to throw Error.
    QTest::newRow("date alone") << "2024-03-05" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("no seconds") << "2024-03-05 07:08:" << QDateTime();
    QTest::newRow("month 13") << "2024-13-05 07:08:09" << QDateTime();
    // Calendar checks: the day must exist in that month and year.
    QTest::newRow("day 31 in a 30-day month") << "2024-04-31 07:08:09" << QDateTime();
    QTest::newRow("not a leap year") << "2023-02-29 07:08:09" << QDateTime();
    QTest::newRow("hour 24") << "2024-03-05 24:00:00" << QDateTime();
    QTest::newRow("minute 60") << "2024-03-05 07:60:00" << QDateTime();
    QTest::newRow("second 60") << "2024-03-05 07:08:60" << QDateTime();
    QTest::newRow("unpadded hour") << "2024-03-05 7:08:09" << QDateTime();
    // A sign inside a number group is refused.
    QTest::newRow("sign") << "2024-+3-05 07:08:09" << QDateTime();
    QTest::newRow("letters") << "abcd-ef-gh ij:kl:mn" << QDateTime();
}

void TestSyncWire::timeStampReader() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    if (expected.isValid()) {
        const QDateTime read = JSONDate_To_Datetime(text);
        QCOMPARE(read, expected);
        // The milliseconds must be zero, so a fraction in the text never reaches the result.
        QCOMPARE(read.time().msec(), 0);
    } else {
        QVERIFY_THROWS_EXCEPTION(Error, JSONDate_To_Datetime(text));
    }
}

// wireTimeFromStored cuts stored text to whole seconds, keeps the leading zero of a year below
// 1000, and turns NULL into empty text.
void TestSyncWire::storedTimeStampsGoOutWithoutMilliseconds() {
    QCOMPARE(wireTimeFromStored(QStringLiteral("2024-03-05 12:00:00.999")),
             QStringLiteral("2024-03-05 12:00:00"));
    QCOMPARE(wireTimeFromStored(QStringLiteral("0999-01-02 03:04:05")),
             QStringLiteral("0999-01-02 03:04:05"));
    QCOMPARE(wireTimeFromStored(QVariant()), QString());
    // The comparison of a merge sees the milliseconds that are stored.
    QCOMPARE(storedDateTime(QStringLiteral("2024-03-05 12:00:00.567"))->time().msec(), 567);
    // boundText always writes three millisecond digits, so a stamp read from the wire binds with
    // .000.
    QCOMPARE(boundText(JSONDate_To_Datetime(QStringLiteral("2024-03-05 12:00:00"))),
             QStringLiteral("2024-03-05 12:00:00.000"));
}

void TestSyncWire::countReader_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("count");  // -1: another shape
    // The reply must be exactly {"guid":"#COUNT#<n>"}, with n read as a decimal number.
    QTest::newRow("twelve") << R"({"guid":"#COUNT#12"})" << qint64(12);
    QTest::newRow("empty vault") << R"({"guid":"#COUNT#0"})" << qint64(0);
    QTest::newRow("large") << R"({"guid":"#COUNT#100000"})" << qint64(100000);
    QTest::newRow("without the object") << "#COUNT#12" << qint64(-1);
    QTest::newRow("no number") << R"({"guid":"#COUNT#"})" << qint64(-1);
    QTest::newRow("not a number") << R"({"guid":"#COUNT#1x"})" << qint64(-1);
    // The match is on the exact characters: a blank after the colon or after the brace makes it
    // another shape, reported as -1.
    QTest::newRow("blank inside") << R"({"guid": "#COUNT#12"})" << qint64(-1);
    QTest::newRow("trailing blank") << R"({"guid":"#COUNT#12"} )" << qint64(-1);
    QTest::newRow("status reply") << R"({"status":"done"})" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TestSyncWire::countReader() {
    QFETCH(QString, line);
    QFETCH(qint64, count);
    const std::optional<qint64> read = countFromReply(line);
    // value_or(-1) maps an empty optional to the -1 that the rows use.
    QCOMPARE(read.value_or(-1), count);
}

void TestSyncWire::fixedReplies() {
    QCOMPARE(countReply(12), QByteArray(R"({"guid":"#COUNT#12"})"));
    // 20 bytes: the 18-character frame {"guid":"#COUNT#"} plus the two digits of 12.
    QCOMPARE(countReply(12).size(), qsizetype(20));
    // What countReply writes, countFromReply reads back, and zero works too.
    QCOMPARE(countFromReply(QString::fromUtf8(countReply(0))), std::optional<qint64>(0));
    // Unlike the count reply, the status reply has a blank after the comma.
    QCOMPARE(statusReply(QStringLiteral("ignored"), kTestGuid),
             QStringLiteral(R"({"status":"ignored", "guid":"#TEST# Coração"})").toUtf8());
    QCOMPARE(testMessage(), QStringLiteral(R"({"guid":"#TEST# Coração"})").toUtf8());
    QCOMPARE(kEndMarker, QByteArray(R"({"status":"done"})"));
    // The greeting is plain text and not JSON: the prefix followed by the port text as given.
    QCOMPARE(serviceGreeting(QStringLiteral("50001")), QByteArray("SERVICE_PORT:50001"));
}

// A line has three possible outcomes: an object, any other JSON value, or not JSON at all.
void TestSyncWire::lineKinds_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");
    QTest::newRow("object") << QByteArray(R"({"guid":"x"})") << int(ParsedLine::Object);
    // The line parser allows blanks around and inside an object, unlike the count reader.
    QTest::newRow("object with blanks")
        << QByteArray(R"( { "a" : 1 } )") << int(ParsedLine::Object);
    QTest::newRow("array") << QByteArray("[1,2]") << int(ParsedLine::OtherValue);
    QTest::newRow("number") << QByteArray("5") << int(ParsedLine::OtherValue);
    QTest::newRow("text") << QByteArray(R"("x")") << int(ParsedLine::OtherValue);
    QTest::newRow("null") << QByteArray("null") << int(ParsedLine::OtherValue);
    QTest::newRow("word") << QByteArray("hello") << int(ParsedLine::NotJson);
    // A bare command word must be NotJson, not OtherValue.
    QTest::newRow("lower-case command") << QByteArray("get_count") << int(ParsedLine::NotJson);
    QTest::newRow("empty") << QByteArray() << int(ParsedLine::NotJson);
    QTest::newRow("two values") << QByteArray("1,2") << int(ParsedLine::NotJson);
    // Wrapped in brackets this would be a valid array, so the row makes sure the line is judged on
    // its own.
    QTest::newRow("bracket trick") << QByteArray("1],[2") << int(ParsedLine::NotJson);
    QTest::newRow("trailing garbage") << QByteArray(R"({"a":1} x)") << int(ParsedLine::NotJson);
    // The bytes \xff\xfe are not valid UTF-8, even inside a JSON string.
    QTest::newRow("invalid UTF-8")
        << QByteArray("{\"a\":\"\xff\xfe\"}") << int(ParsedLine::NotJson);
    // 5000 levels of nested arrays must give NotJson.
    QTest::newRow("deep nesting") << QByteArray(5000, '[') + QByteArray(5000, ']')
                                  << int(ParsedLine::NotJson);
}

void TestSyncWire::lineKinds() {
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    QCOMPARE(int(parseJsonLine(line).kind), kind);
}

void TestSyncWire::memberReaders() {
    const QJsonObject o =
        parseJsonLine(R"({"t":"x","n":null,"f":true,"d":3,"o":{},"s":"true"})").object;
    QCOMPARE(memberText(o, QStringLiteral("t")), QStringLiteral("x"));
    // A null member reads as the empty text.
    QCOMPARE(memberText(o, QStringLiteral("n")), QString());
    QCOMPARE(memberFlag(o, QStringLiteral("f")), true);
    QCOMPARE(memberFlag(o, QStringLiteral("n")), false);
    // memberFlag is true for the number 3 and for the text "true", and false for null.
    QCOMPARE(memberFlag(o, QStringLiteral("d")), true);
    QCOMPARE(memberFlag(o, QStringLiteral("s")), true);
    // try and catch are used here instead of QVERIFY_THROWS_EXCEPTION, so the message can be
    // compared too.
    try {
        memberText(o, QStringLiteral("notes"));
        QFAIL("an absent member was read");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Value 'notes' not found"));
    }
    try {
        memberFlag(o, QStringLiteral("deleted"));
        QFAIL("an absent flag was read");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Value 'deleted' not found"));
    }
    // Present but of the wrong type: an object is refused as text, and the text "x" is refused as
    // a flag, even though "true" was accepted.
    QVERIFY_THROWS_EXCEPTION(Error, memberText(o, QStringLiteral("o")));
    QVERIFY_THROWS_EXCEPTION(Error, memberFlag(o, QStringLiteral("t")));
}

void TestSyncWire::portText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");  // -1: not an integer
    QTest::newRow("default") << "50001" << 50001;
    // The port is the integer's low 16 bits: 65537 becomes 1 and -1 becomes 65535.
    QTest::newRow("low 16 bits") << "65537" << 1;
    QTest::newRow("negative") << "-1" << 65535;
    QTest::newRow("letters") << "abc" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestSyncWire::portText() {
    QFETCH(QString, text);
    QFETCH(int, port);
    // Rows with a port of 0 or more compare the 16-bit result. Rows with -1 expect Error with a
    // message that quotes the text.
    if (port >= 0) {
        QCOMPARE(int(portFromText(text)), port);
        return;
    }
    try {
        portFromText(text);
        QFAIL("accepted a port that is no integer");
    } catch (const Error& e) {
        QCOMPARE(e.message(),
                 QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
    }
}

QTEST_GUILESS_MAIN(TestSyncWire)
// karvel-cli's summaries keep one wording whatever the language; the window's follow it.
void TestSyncWire::summaryWordings_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("interface");
    QTest::addColumn<QStringList>("expected");
    // kSendFailed and kReceiveFailed are the fixed failure texts, shared by both Portuguese
    // columns.
    const QStringList portuguese = {QStringLiteral("#OK - Registos enviados com sucesso: \r\n"),
                                    QStringLiteral("#OK - Registos recebidos com sucesso\r\n"),
                                    kSendFailed, kReceiveFailed};
    const QStringList english = {
        QStringLiteral("#OK - Records sent successfully: \r\n"),
        QStringLiteral("#OK - Records received successfully\r\n"),
        QStringLiteral("#ERROR - An error occurred while sending the records"),
        QStringLiteral("#ERROR - An error occurred while receiving the records")};
    // Fixed wording is Portuguese whatever language is installed, while Interface wording follows
    // the installed language.
    QTest::newRow("fixed, English") << int(LangEN) << false << portuguese;
    QTest::newRow("fixed, Portuguese") << int(LangPT) << false << portuguese;
    QTest::newRow("interface, English") << int(LangEN) << true << english;
    QTest::newRow("interface, Portuguese") << int(LangPT) << true << portuguese;
}

void TestSyncWire::summaryWordings() {
    QFETCH(int, language);
    QFETCH(bool, interface);
    QFETCH(QStringList, expected);
    installLanguage(TLanguage(language));
    const SummaryWording wording = interface ? SummaryWording::Interface : SummaryWording::Fixed;
    // One "inserted" and one "ignored" give the counts text below, with CR LF between its lines,
    // no line end after the total, and 2 as the total.
    SyncCounters counters;
    counters.count(QStringLiteral("inserted"));
    counters.count(QStringLiteral("ignored"));
    const QString counts = QStringLiteral("inserted: 1\r\nupdated: 0\r\nignored: 1\r\ntotal: 2");
    // Each summary is its heading line directly followed by the counts text.
    QCOMPARE(sendSummary(counters, wording), expected.at(0) + counts);
    QCOMPARE(receiveSummary(counters, wording), expected.at(1) + counts);
    QCOMPARE(sendFailed(wording), expected.at(2));
    QCOMPARE(receiveFailed(wording), expected.at(3));
    // The language is global state, so English is put back for the cases that follow.
    installLanguage(LangEN);
}

#include "test_sync_wire.moc"

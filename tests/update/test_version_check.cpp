/*
 * Checks the version helpers used by the update check: the text of this build's version, the
 * comparison that decides whether an update is needed, reading the latest version from the JSON
 * version file, fetching that file over HTTP with bounds, the status texts shown in two languages,
 * and the base URL read from an ini file. Fetching runs against LocalHttpServer, which can answer
 * with any status and body or hold the connection silent. Every form the code does not accept
 * gives an empty version or no update, never a failure.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "i18n/Interface.h"
#include "i18n/UpdateStatus.h"
#include "platform/VersionInfo.h"
#include "tests/update/LocalHttpServer.h"
#include "update/VersionCheck.h"

using namespace karvel;
using karvel::test::LocalHttpServer;

namespace {

// Version file path under the base URL, which versionFileUrl appends.
const QString kVersionPath = QStringLiteral("/webservices/karvel/karvel.ver");

QByteArray versionFile(const QByteArray& latest) {
    // An android entry with 9.9.9 is a decoy; latest is pasted raw as JSON, so callers pass quotes
    // for a string, as in R"("2025.01.7")".
    return R"({"versions":{"android":{"latest_version":"9.9.9"},"windows":{"latest_version":)" +
           latest + "}}}";
}

}  // namespace

class TestVersionCheck : public QObject {
    Q_OBJECT
  private slots:
    void versionText_data();
    void versionText();
    void comparison_data();
    void comparison();
    void versionFileMember_data();
    void versionFileMember();
    void fetchFromService_data();
    void fetchFromService();
    void silentServiceEndsWithinTheBound();
    void unreachableService();
    void statusTexts_data();
    void statusTexts();
    void baseUrlSetting_data();
    void baseUrlSetting();
};

void TestVersionCheck::versionText_data() {
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("d");
    QTest::addColumn<QString>("text");
    // Third field is shown reduced to its last two digits: 110 shows as 10, and 65535 as 35 in the
    // largest-fields row.
    QTest::newRow("example") << 2024 << 110 << 102 << QStringLiteral("2024.10.102");
    QTest::newRow("c of one digit") << 2024 << 7 << 3 << QStringLiteral("2024.7.3");
    QTest::newRow("c of two digits") << 2024 << 12 << 0 << QStringLiteral("2024.12.0");
    QTest::newRow("largest fields") << 65535 << 65535 << 65535 << QStringLiteral("65535.35.65535");
}

void TestVersionCheck::versionText() {
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, d);
    QFETCH(QString, text);
    // The first field never shows.
    QCOMPARE(GetAppVersionWindows(VersionNumber{7, quint16(b), quint16(c), quint16(d)}), text);
    // No version info gives this fixed text, which the comparison rows treat as no version.
    QCOMPARE(GetAppVersionWindows(std::nullopt), QStringLiteral("Version info not available"));
}

void TestVersionCheck::comparison_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("needed");
    const QString v9 = QStringLiteral("2026.12.9");
    const QString v10 = QStringLiteral("2026.12.10");
    QTest::newRow("build 10 is newer than build 9") << v10 << v9 << true;
    QTest::newRow("build 9 is not newer than build 10") << v9 << v10 << false;
    QTest::newRow("equal") << v10 << v10 << false;
    QTest::newRow("older") << QStringLiteral("2025.99.99") << v9 << false;
    QTest::newRow("newer in the first part") << QStringLiteral("2027.1.1") << v10 << true;
    QTest::newRow("102 is newer than 99")
        << QStringLiteral("2024.10.102") << QStringLiteral("2024.10.99") << true;
    // Parts compare as numbers: 01 equals 1 and 7 equals 07, so neither is newer.
    QTest::newRow("leading zeros count for nothing")
        << QStringLiteral("2026.01.7") << QStringLiteral("2026.1.07") << false;
    // A missing part counts as 0, so 2026.12 equals 2026.12.0 and no update is needed.
    QTest::newRow("a missing part is 0")
        << QStringLiteral("2026.12.0") << QStringLiteral("2026.12") << false;
    QTest::newRow("a further part above 0") << QStringLiteral("2026.12.9.1") << v9 << true;
    QTest::newRow("one part") << QStringLiteral("10") << QStringLiteral("9") << true;
    // Digit strings longer than any integer type still compare by value: a 21-digit part beats a
    // 20-digit one.
    QTest::newRow("parts beyond any integer type")
        << QStringLiteral("2026.12.100000000000000000000")
        << QStringLiteral("2026.12.99999999999999999999") << true;
    // Any other form, on either side, is never an update.
    QTest::newRow("failed check") << QString() << v9 << false;
    QTest::newRow("no version of our own")
        << QStringLiteral("9999.99.9999") << QStringLiteral("Version info not available") << false;
    QTest::newRow("release candidate") << QStringLiteral("2026.12.10-rc1") << v9 << false;
    QTest::newRow("against a release candidate") << v10 << QStringLiteral("2026.12.9-rc1") << false;
    QTest::newRow("leading v") << QStringLiteral("v2026.12.10") << v9 << false;
    QTest::newRow("empty part") << QStringLiteral("2026..10") << v9 << false;
    QTest::newRow("trailing point") << QStringLiteral("2026.12.10.") << v9 << false;
    QTest::newRow("space") << QStringLiteral(" 2026.12.10") << v9 << false;
    QTest::newRow("digits of another script")
        << QStringLiteral("\uFF12\uFF10\uFF12\uFF17") << v9 << false;
    QTest::newRow("letters on both sides") << QStringLiteral("Z") << QStringLiteral("A") << false;
}

// Comparison is remote first, local second; the reverse check confirms an update is never needed
// both ways.
void TestVersionCheck::comparison() {
    QFETCH(QString, remote);
    QFETCH(QString, local);
    QFETCH(bool, needed);
    QCOMPARE(IsUpdateNeeded(remote, local), needed);
    // Never newer both ways.
    if (needed) QVERIFY(!IsUpdateNeeded(local, remote));
}

void TestVersionCheck::versionFileMember_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("latest");
    // Only a JSON string at versions.windows.latest_version is taken, kept as written with its
    // leading zero.
    QTest::newRow("text") << versionFile(R"("2025.01.7")") << QStringLiteral("2025.01.7");
    // Empty string gives the same empty result as a failed read.
    QTest::newRow("empty text") << versionFile(R"("")") << QString();
    QTest::newRow("number") << versionFile("2025.1") << QString();
    QTest::newRow("object") << versionFile(R"({"v":"1"})") << QString();
    QTest::newRow("null") << versionFile("null") << QString();
    QTest::newRow("member missing")
        << QByteArray(R"({"versions":{"windows":{"version":"2025.1.1"}}})") << QString();
    QTest::newRow("windows not an object")
        << QByteArray(R"({"versions":{"windows":"2025.1.1"}})") << QString();
    QTest::newRow("array") << QByteArray(R"([{"versions":{}}])") << QString();
    QTest::newRow("not JSON") << QByteArray("<html>latest_version</html>") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestVersionCheck::versionFileMember() {
    QFETCH(QByteArray, body);
    QFETCH(QString, latest);
    QCOMPARE(latestVersionFromJson(body), latest);
}

void TestVersionCheck::fetchFromService_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("latest");
    QTest::newRow("published") << 200 << versionFile(R"("2025.02.3")")
                               << QStringLiteral("2025.02.3");
    // Status must be 200: a 500 with a valid version file still gives nothing.
    QTest::newRow("HTTP error with a version file body")
        << 500 << versionFile(R"("2025.02.3")") << QString();
    QTest::newRow("not found") << 404 << QByteArray("missing") << QString();
    // A redirect is not followed: one GET only.
    QTest::newRow("redirect") << 302 << versionFile(R"("2025.02.3")") << QString();
    QTest::newRow("not JSON") << 200 << QByteArray("2025.02.3") << QString();
    QByteArray huge = versionFile(R"("2025.02.3")");
    // Inserting a padding member after the opening brace keeps valid JSON over 200 KiB, which must
    // be refused by size.
    huge.insert(1, R"("padding":")" + QByteArray(200 * 1024, 'x') + "\",");
    QTest::newRow("huge") << 200 << huge << QString();
}

void TestVersionCheck::fetchFromService() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, latest);
    LocalHttpServer server;
    server.serve(kVersionPath, LocalHttpServer::Response{status, body});
    QCOMPARE(FetchVersion_Windows(versionFileUrl(server.baseUrl())), latest);
    // Exactly one GET per check, redirect or not.
    QCOMPARE(server.requests(), QStringList{kVersionPath});
}

void TestVersionCheck::silentServiceEndsWithinTheBound() {
    // The service takes the connection and never answers: the overall bound ends the wait.
    LocalHttpServer server;
    server.serve(kVersionPath,
                 LocalHttpServer::Response{200, {}, LocalHttpServer::Behaviour::Silent});
    QElapsedTimer clock;
    clock.start();
    // With the bounds passed here the call must give up on the silent server with no version in
    // under 5000 ms.
    QCOMPARE(FetchVersion_Windows(versionFileUrl(server.baseUrl()), {300, 10000, 1024}), QString());
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.requests().size(), 1);
}

void TestVersionCheck::unreachableService() {
    // An address with no version service, text that is no URL and a file URL all give an empty
    // version.
    QCOMPARE(
        FetchVersion_Windows(QStringLiteral("http://127.0.0.1:9/webservices/karvel/karvel.ver")),
        QString());
    QCOMPARE(FetchVersion_Windows(QStringLiteral("not a url at all")), QString());
    QCOMPARE(FetchVersion_Windows(QStringLiteral("file:///etc/hostname")), QString());
}

void TestVersionCheck::statusTexts_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("checkUpdates");
    QTest::addColumn<QString>("text");
    const QString local = QStringLiteral("2024.10.102");
    const QString err = QStringLiteral("Erro ao verificar as atualizações disponíveis\r\n");
    const QString errEn = QStringLiteral("Error checking avaliable updates\r\n");
    // Empty remote is a failed check: the error line alone, whatever the use.
    QTest::newRow("PT failed") << int(LangPT) << QString() << false << false << err;
    QTest::newRow("EN failed") << int(LangEN) << QString() << false << false << errEn;
    QTest::newRow("PT failed, check updates") << int(LangPT) << QString() << false << true << err;
    QTest::newRow("PT pending")
        << int(LangPT) << QStringLiteral("2024.10.99") << true << false
        << QStringLiteral(
               "Existe uma nova versão disponível\r\nVersão local: 2024.10.102\r\n"
               "Versão remota: 2024.10.99\r\n\r\nAtualize para continuar a utilizar o Karvel");
    // Pending texts depend on the use: the check-updates message in Portuguese ends with a
    // different last line than the update page.
    QTest::newRow("PT pending, check updates")
        << int(LangPT) << QStringLiteral("2024.10.99") << true << true
        << QStringLiteral(
               "Existe uma nova versão disponível\r\nVersão local: 2024.10.102\r\n"
               "Versão remota: 2024.10.99\r\n\r\nAtualize para continuara a utilizar o Karvel");
    QTest::newRow("EN pending")
        << int(LangEN) << QStringLiteral("2024.10.99") << true << false
        << QStringLiteral(
               "There is a new version avaliable\r\nLocal version: 2024.10.102\r\n"
               "Remote version: 2024.10.99\r\n\r\nUpdate to use keep using Karvel");
    // Up-to-date texts show the same version twice and end with an empty line.
    QTest::newRow("PT up to date")
        << int(LangPT) << local << false << false
        << QStringLiteral(
               "O programa está atualizado\r\nVersão local: 2024.10.102\r\n"
               "Versão remota: 2024.10.102\r\n\r\n");
    QTest::newRow("EN up to date")
        << int(LangEN) << local << false << true
        << QStringLiteral(
               "The software is updated\r\nLocal version: 2024.10.102\r\n"
               "Remote version: 2024.10.102\r\n\r\n");
}

void TestVersionCheck::statusTexts() {
    QFETCH(int, language);
    QFETCH(QString, remote);
    QFETCH(bool, pending);
    QFETCH(bool, checkUpdates);
    QFETCH(QString, text);
    installLanguage(TLanguage(language));
    const QString shown = updateStatusText(
        QStringLiteral("2024.10.102"), remote, pending,
        checkUpdates ? UpdateStatusUse::CheckUpdatesMessage : UpdateStatusUse::UpdatePage);
    // Portuguese is restored before comparing, since a failing QCOMPARE returns at once and would
    // leave the chosen language installed.
    installLanguage(LangPT);
    QCOMPARE(shown, text);
}

void TestVersionCheck::baseUrlSetting_data() {
    // '-' in ini means no file is written, to test a missing ini file.
    QTest::addColumn<QByteArray>("ini");  // "-": no file
    QTest::addColumn<QString>("base");
    const QString builtIn = QStringLiteral("https://updates.example.org");
    QTest::newRow("no file") << QByteArray("-") << builtIn;
    QTest::newRow("no section") << QByteArray("[Settings]\nSelectedLanguage=EN\n") << builtIn;
    // Trailing slash is dropped: the built-in value also has one and comes back without it.
    QTest::newRow("set") << QByteArray("[Update]\nBaseUrl=https://mirror.example.net/\n")
                         << QStringLiteral("https://mirror.example.net");
    QTest::newRow("http, loopback") << QByteArray("[Update]\nBaseUrl=http://127.0.0.1:8080\n")
                                    << QStringLiteral("http://127.0.0.1:8080");
    QTest::newRow("http, loopback IPv6") << QByteArray("[Update]\nBaseUrl=http://[::1]:8080\n")
                                         << QStringLiteral("http://[::1]:8080");
    // Localhost is matched regardless of case.
    QTest::newRow("http, localhost") << QByteArray("[Update]\nBaseUrl=http://LocalHost:8080\n")
                                     << QStringLiteral("http://LocalHost:8080");
    // Anyone on the way could answer a plain http request to another machine.
    QTest::newRow("http, other host")
        << QByteArray("[Update]\nBaseUrl=http://mirror.example.net\n") << builtIn;
    QTest::newRow("http, other address")
        << QByteArray("[Update]\nBaseUrl=http://192.168.1.10:8080\n") << builtIn;
    QTest::newRow("http, any address")
        << QByteArray("[Update]\nBaseUrl=http://0.0.0.0:8080\n") << builtIn;
    // A host that only starts with 'localhost' is not localhost.
    QTest::newRow("http, name starting like localhost")
        << QByteArray("[Update]\nBaseUrl=http://localhost.example.net\n") << builtIn;
    QTest::newRow("another scheme") << QByteArray("[Update]\nBaseUrl=file:///tmp\n") << builtIn;
    QTest::newRow("not an address") << QByteArray("[Update]\nBaseUrl=just words\n") << builtIn;
    QTest::newRow("empty") << QByteArray("[Update]\nBaseUrl=\n") << builtIn;
}

void TestVersionCheck::baseUrlSetting() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, base);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karvel.ini"));
    // Ini file is closed when QFile leaves this block, so its contents are written before
    // updateBaseUrl reads it.
    if (ini != "-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    QCOMPARE(updateBaseUrl(path, QStringLiteral("https://updates.example.org/")), base);
    // Both file URLs are built by appending fixed paths to the base, without a doubled slash.
    QCOMPARE(versionFileUrl(base), base + QStringLiteral("/webservices/karvel/karvel.ver"));
    QCOMPARE(programFileUrl(base), base + QStringLiteral("/webservices/karvel/karvel.dat"));
}

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "test_version_check.moc"

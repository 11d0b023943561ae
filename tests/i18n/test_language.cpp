/*
 * Checks the language setting kept in an ini file, the mapping from codes to languages, and the
 * texts that follow the installed language: login messages, sync help, update status and version
 * text. LoadLanguage and SaveLanguage work on a file path given by each test, so each test uses
 * its own temporary folder. The installed language is shared by every test in the process, so
 * tests that switch it put Portuguese back before they end.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/pages/IntroPage.h"
#include "i18n/Interface.h"
#include "i18n/Language.h"
#include "i18n/UpdateStatus.h"
#include "platform/Error.h"
#include "platform/VersionInfo.h"

using namespace karvel;

namespace {

// Returns an empty array if the file cannot be opened.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestLanguage : public QObject {
    Q_OBJECT
  private slots:
    void loadLanguage_data();
    void loadLanguage();
    void saveKeepsTheRestOfTheFile();
    void saveIntoMissingFolderFails();
    void codes();
    void loginMessagesFollowTheInstalledLanguage_data();
    void loginMessagesFollowTheInstalledLanguage();
    void syncHelpQuotesThePortugueseCaptions_data();
    void syncHelpQuotesThePortugueseCaptions();
    void updateStatusTexts();
    void versionText();
};

// Only a SelectedLanguage key under [Settings] counts. Anything else, including an unreadable or
// empty file, gives PT. A lower-case value comes back unchanged.
void TestLanguage::loadLanguage_data() {
    QTest::addColumn<QByteArray>("content");  // "-" for no file at all
    QTest::addColumn<QString>("expected");
    QTest::newRow("no file") << QByteArray("-") << QStringLiteral("PT");
    QTest::newRow("EN") << QByteArray("[Settings]\nSelectedLanguage=EN\n") << QStringLiteral("EN");
    QTest::newRow("PT") << QByteArray("[Settings]\nSelectedLanguage=PT\n") << QStringLiteral("PT");
    QTest::newRow("lower-case en")
        << QByteArray("[Settings]\nSelectedLanguage=en\n") << QStringLiteral("en");
    QTest::newRow("other section")
        << QByteArray("[Other]\nSelectedLanguage=EN\n") << QStringLiteral("PT");
    QTest::newRow("garbage") << QByteArray("\x01\x02\xff\xfe[[[=\n\n==") << QStringLiteral("PT");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("PT");
}

void TestLanguage::loadLanguage() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("karvel.ini"));
    if (content != "-") {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // LoadLanguage keeps the value as written; languageFromCode later decides what it means.
    QCOMPARE(LoadLanguage(ini), expected);
    // Reading never writes: the file stays as it was, or absent.
    if (content == "-") {
        QVERIFY(!QFile::exists(ini));
    } else {
        QCOMPARE(readAll(ini), content);
    }
}

// Saving must change only SelectedLanguage and leave the other sections and keys in the file.
void TestLanguage::saveKeepsTheRestOfTheFile() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("karvel.ini"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Update]\nBaseUrl=http://127.0.0.1:8080\n[Settings]\nSelectedLanguage=PT\n");
    }
    SaveLanguage(ini, QStringLiteral("EN"));
    QCOMPARE(LoadLanguage(ini), QStringLiteral("EN"));
    const QByteArray after = readAll(ini);
    QVERIFY(after.contains("[Update]"));
    QVERIFY(after.contains("BaseUrl=http://127.0.0.1:8080"));
    // The key must stay directly under its [Settings] header.
    QVERIFY(after.contains("[Settings]\nSelectedLanguage=EN"));
}

void TestLanguage::saveIntoMissingFolderFails() {
    QTemporaryDir dir;
    // A plain file where the folder should be: nobody, root included, can write beneath it.
    QFile blocker(dir.filePath(QStringLiteral("docs")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A write that fails must throw Error, not quietly leave the setting unsaved.
    QVERIFY_THROWS_EXCEPTION(
        Error, SaveLanguage(dir.filePath(QStringLiteral("docs/karvel.ini")), QStringLiteral("EN")));
}

// Only the exact upper-case "EN" selects English. Any other code, "en" included, gives Portuguese
// and combo index 0. GetSystemLanguage must return lower case and at most nine characters.
void TestLanguage::codes() {
    QCOMPARE(languageFromCode(QStringLiteral("EN")), LangEN);
    QCOMPARE(languageFromCode(QStringLiteral("en")), LangPT);
    QCOMPARE(languageFromCode(QStringLiteral("FR")), LangPT);
    QCOMPARE(Get_ComboBox_Language_ItemIndex(QStringLiteral("EN")), 1);
    QCOMPARE(Get_ComboBox_Language_ItemIndex(QStringLiteral("en")), 0);
    const QString system = GetSystemLanguage();
    QVERIFY(system.size() <= 9);
    QCOMPARE(system, system.toLower());
}

void TestLanguage::loginMessagesFollowTheInstalledLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("incorrect");
    QTest::addColumn<QString>("differ");
    QTest::addColumn<QString>("rule");
    QTest::newRow("pt") << int(LangPT) << QStringLiteral("Palavra chave incorreta")
                        << QStringLiteral("As palavras passe não são iguais")
                        << QStringLiteral(
                               "A palavra chave tem que obedecer aos seguintes requisitos de "
                               "segurança:\r\nmínimo de 8 posições e 3 dos seguintes: maiúsculas, "
                               "minúsculas, numeros, simbolos");
    QTest::newRow("en") << int(LangEN) << QStringLiteral("Incorrect password")
                        << QStringLiteral("The typed passwords are not the same")
                        << QStringLiteral(
                               "The password must meet the following security requirements:\r\nat "
                               "least 8 characters and 3 of the following: uppercase, lowercase, "
                               "numbers, symbols");
}

void TestLanguage::loginMessagesFollowTheInstalledLanguage() {
    QFETCH(int, language);
    QFETCH(QString, incorrect);
    QFETCH(QString, differ);
    QFETCH(QString, rule);
    // From the other language, so that the switch itself is what the texts show.
    installLanguage(language == LangEN ? LangPT : LangEN);
    installLanguage(TLanguage(language));
    QCOMPARE(installedLanguage(), TLanguage(language));
    const LoginMessages messages = loginMessages();
    QCOMPARE(messages.incorrectPassword, incorrect);
    QCOMPARE(messages.passwordsDiffer, differ);
    QCOMPARE(messages.strengthRule, rule);
    // Restores the language the other tests expect.
    installLanguage(LangPT);
}

void TestLanguage::syncHelpQuotesThePortugueseCaptions_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("opening");
    QTest::newRow("pt") << int(LangPT) << QStringLiteral("A sincronização funciona entre");
    QTest::newRow("en") << int(LangEN) << QStringLiteral("Sync works between");
}

void TestLanguage::syncHelpQuotesThePortugueseCaptions() {
    QFETCH(int, language);
    QFETCH(QString, opening);
    installLanguage(TLanguage(language));
    const QString help = IntroPage::syncHelp();
    // PT is restored before the checks, so a failing QVERIFY cannot leave English installed.
    installLanguage(LangPT);
    QVERIFY(help.startsWith(opening));
#ifndef Q_OS_WIN
    // Elsewhere the help names no system the program does not run on.
    QVERIFY(!help.contains(QStringLiteral("Windows")));
    const QString startServer = QStringLiteral("Iniciar Servidor\r\n");
#else
    const QString startServer = QStringLiteral("Iniciar Servidor Windows\r\n");
#endif
    // Both languages quote the sync buttons by their first Portuguese captions.
    QVERIFY(help.contains(startServer));
    // The help ends with the two network buttons, whatever the language.
    QVERIFY(help.endsWith(QStringLiteral(
        "\r\n\r\n  - Encontrar IP local\r\n  - Encontrar o Servidor na rede local")));
    QVERIFY(help.contains(QStringLiteral("Sincronizar com o Servidor\r\n\r\n")));
}

// With no remote version and no update flag, the error text is used. In English the
// CheckUpdatesMessage use gives the same text as the default, while in Portuguese the two endings
// differ.
void TestLanguage::updateStatusTexts() {
    installLanguage(LangEN);
    QCOMPARE(updateStatusText(QStringLiteral("1.0"), QString(), false),
             QStringLiteral("Error checking avaliable updates\r\n"));
    QCOMPARE(updateStatusText(QStringLiteral("1"), QStringLiteral("2"), true),
             QStringLiteral("There is a new version avaliable\r\nLocal version: 1\r\nRemote "
                            "version: 2\r\n\r\nUpdate "
                            "to use keep using Karvel"));
    QCOMPARE(updateStatusText(QStringLiteral("1"), QStringLiteral("2"), true,
                              UpdateStatusUse::CheckUpdatesMessage),
             updateStatusText(QStringLiteral("1"), QStringLiteral("2"), true));
    installLanguage(LangPT);
    QCOMPARE(updateStatusText(QStringLiteral("2024.10.99"), QStringLiteral("2024.10.99"), false),
             QStringLiteral("O programa está atualizado\r\nVersão local: 2024.10.99\r\nVersão "
                            "remota: 2024.10.99\r\n\r\n"));
    QVERIFY(updateStatusText(QStringLiteral("1"), QStringLiteral("2"), true)
                .endsWith(QStringLiteral("Atualize para continuar a utilizar o Karvel")));
    QVERIFY(updateStatusText(QStringLiteral("1"), QStringLiteral("2"), true,
                             UpdateStatusUse::CheckUpdatesMessage)
                .endsWith(QStringLiteral("Atualize para continuara a utilizar o Karvel")));
}

void TestLanguage::versionText() {
    // The first field is not shown. With these inputs, 110 in the third field appears as 10 and 7
    // appears as 7.
    QCOMPARE(GetAppVersionWindows(VersionNumber{1, 2024, 110, 102}), QStringLiteral("2024.10.102"));
    QCOMPARE(GetAppVersionWindows(VersionNumber{1, 2024, 7, 3}), QStringLiteral("2024.7.3"));
    // With no version number, the fallback text is returned.
    QCOMPARE(GetAppVersionWindows(std::nullopt), QStringLiteral("Version info not available"));
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"

/*
 * Test harness built around a private temporary directory. TestVault points a Config's documents,
 * shared and temp folders inside it, creates encrypted vaults there and gives started programs an
 * environment rooted in it. sqlcipherShell drives the external sqlcipher shell on a vault. TestApp
 * builds a MainWindow on a TestVault's config and scripted dialogs, then drives it by control
 * names, logging in, clicking and waiting for long work. Setup failures call qFatal, which ends
 * the whole test program.
 */
#include "tests/support/TestVault.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "store/Database.h"
#include "store/Schema.h"

namespace karvel::test {

// Documents and shared are the same folder, so backups and the password work folder land under
// Documents. Temp files go in the directory root.
TestVault::TestVault() {
    QDir(dir_.path()).mkpath(QStringLiteral("Documents"));
    config_.documentsFolder = documents();
    config_.sharedFolder = documents();
    config_.tempFolder = dir_.path();
    config_.updateBaseUrl = QStringLiteral("http://127.0.0.1:9");
}

QString TestVault::documents() const {
    return QDir(dir_.path()).filePath(QStringLiteral("Documents"));
}

// The fourth argument is the text CreateDatabase is given for a wrong password. A failure stops
// the test program rather than one test.
void TestVault::create(Database& db, const QString& password) const {
    const OpenOutcome outcome =
        CreateDatabase(db, databasePath(), password, QStringLiteral("wrong password"), LogSink());
    if (!outcome.ok) qFatal("could not create the test vault: %s", qPrintable(outcome.message));
}

// Programs a test starts see HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR inside the vault's
// directory, so their settings and documents never touch the real user's.
QProcessEnvironment TestVault::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home()).filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), documents());
    // The programs a test starts keep AddressSanitizer's defaults but for the quarantine, whose
    // default size makes every key derivation several times slower (see tests/CMakeLists.txt).
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("quarantine_size_mb=16"));
    return env;
}

QString sqlcipherShell(const QString& path, const QString& password, const QString& sql,
                       int* exitCode) {
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), path});
    if (!shell.waitForStarted()) qFatal("the sqlcipher shell is not installed");
    shell.write((QStringLiteral("PRAGMA key = ") + sqlLiteral(password) + QStringLiteral(";\n") +
                 sql + QStringLiteral("\n"))
                    .toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(30000);
    if (exitCode) *exitCode = shell.exitCode();
    return QString::fromUtf8(shell.readAll());
}

// adjust changes ctx.config before the window exists, so the window is built on the adjusted
// settings.
TestApp::TestApp(const TestVault& vault, const std::function<void(Config&)>& adjust)
    : ctx(vault.config(), dialogs) {
    if (adjust) adjust(ctx.config);
    window = std::make_unique<MainWindow>(ctx);
}

// The window goes first, then the database it may still use is closed.
TestApp::~TestApp() {
    window.reset();
    ctx.db.close();
}

void TestApp::login(const QString& password, const QString& confirmation) {
    auto* button = window->findChild<QPushButton*>(QStringLiteral("B_Login_000"));
    // After a wrong password the button waits a while; a press before then would be dropped.
    if (!QTest::qWaitFor([button] { return button->isEnabled(); }, 60000))
        qFatal("the login button stays off");
    window->findChild<QLineEdit*>(QStringLiteral("v_password_1"))->setText(password);
    window->findChild<QLineEdit*>(QStringLiteral("v_password_2"))->setText(confirmation);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Returns the first child with that name whose type inherits the requested one. If none is found,
// the program ends.
QObject* TestApp::findControl(const char* name, const QMetaObject& type) const {
    for (QObject* found : window->findChildren<QObject*>(QLatin1String(name))) {
        if (found->metaObject()->inherits(&type)) return found;
    }
    qFatal("no control %s of type %s", name, type.className());
}

void TestApp::click(const char* name) const {
    QTest::mouseClick(control(name), Qt::LeftButton);
}

QString TestApp::page() const {
    return window->currentPage()->objectName();
}

// Waits up to 120 s for the window's long work to stop being busy. If it never does, the program
// ends.
void TestApp::finishLongWork() {
    const LongWork& work = window->navigator().longWork();
    if (!QTest::qWaitFor([&] { return !work.busy(); }, 120000)) qFatal("the long work never ends");
}

}  // namespace karvel::test

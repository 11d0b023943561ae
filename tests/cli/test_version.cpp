// Both programs name themselves and their version, and karvel lists its options, without a
// display: the answer comes before the application object exists.
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "platform/VersionInfo.h"

namespace {

// A code of -1 means the program did not finish in time or did not exit normally. out holds
// standard output only.
struct Output {
    int code = -1;
    QString out;
};

Output run(const QString& program, const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A window program that reached its application object would abort here.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(60000)) return {};
    // A crash is turned into -1, so it can never match the expected exit code of 0.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

}  // namespace

class TestVersion : public QObject {
    Q_OBJECT

  private slots:
    void version_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        QTest::newRow("karvel") << QStringLiteral(KARVEL_GUI) << QStringLiteral("karvel");
        // The path comes from the environment. If KARVEL_CLI is unset, the program is empty, start
        // fails, and run returns code -1.
        QTest::newRow("karvel-cli")
            << qEnvironmentVariable("KARVEL_CLI") << QStringLiteral("karvel-cli");
    }
    void version() {
        QFETCH(QString, program);
        QFETCH(QString, name);
        const Output r = run(program, {QStringLiteral("--version")});
        QCOMPARE(r.code, 0);
        // The whole output must be exactly one line: the name, a space, the version and a newline.
        QCOMPARE(r.out,
                 name + QLatin1Char(' ') + karvel::GetAppVersionWindows() + QLatin1Char('\n'));
        // The version must be digits, a dot, exactly two digits, a dot, then digits: "3.07.12"
        // matches, but "3.7.12" does not.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d\\.\\d+$"))
                    .match(karvel::GetAppVersionWindows())
                    .hasMatch());
    }

    void helpListsTheOptions() {
        const Output r = run(QStringLiteral(KARVEL_GUI), {QStringLiteral("--help")});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("usage: karvel ")), qPrintable(r.out));
        // The single-dash -platform option must be listed along with the two long options.
        for (const char* option : {"--help", "--version", "-platform"})
            QVERIFY2(r.out.contains(QLatin1String(option)), option);
    }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "test_version.moc"

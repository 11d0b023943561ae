/*
 * Checks that an Error thrown from a slot during a click reaches the application's error dialogs
 * as its text, and that the program keeps running. A custom main builds KarvelApplication,
 * installs a ScriptedDialogs as its error dialogs, and passes the same object to the test, which
 * reads the recorded messages. setErrorDialogs runs before qExec so the test's failures go to that
 * object.
 */
#include <QPushButton>
#include <QTest>

#include "app/KarvelApplication.h"
#include "platform/Error.h"
#include "tests/support/ScriptedDialogs.h"

using namespace karvel;

// A failure that no handler catches is shown with its text, and the program goes on.
class TestErrorReport : public QObject {
    Q_OBJECT
  public:
    explicit TestErrorReport(test::ScriptedDialogs& dialogs) : dialogs_(dialogs) {}

  private slots:
    void uncaughtFailureIsReportedAndTheProgramGoesOn() {
        QPushButton button;
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            // The exception leaves the slot during event delivery. The test expects the
            // application set up in main to turn it into a message.
            throw Error(QStringLiteral("disk full"));
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(dialogs_.messages, QStringList{QStringLiteral("disk full")});
        QTest::mouseClick(&button, Qt::LeftButton);
        // The second click shows the connection survived the first failure, and each throw adds
        // one message.
        QCOMPARE(clicks, 2);
        QCOMPARE(dialogs_.messages.size(), 2);
    }

  private:
    test::ScriptedDialogs& dialogs_;
};

int main(int argc, char** argv) {
    KarvelApplication app(argc, argv);
    test::ScriptedDialogs dialogs;
    app.setErrorDialogs(&dialogs);
    TestErrorReport test(dialogs);
    return QTest::qExec(&test, argc, argv);
}

#include "test_error_report.moc"

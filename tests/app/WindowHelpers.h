#pragma once

#include <QFile>
#include <QStackedWidget>
#include <QTest>
#include <QWidget>

#include "app/MainWindow.h"
#include "app/pages/IntroPage.h"
#include "store/Database.h"
#include "tests/support/TestVault.h"

namespace karvel::test {

template <typename T = QWidget>
T* control(TestApp& app, const char* name) {
    return app.control<T>(name);
}

inline QString currentPage(TestApp& app) {
    return app.page();
}

inline void showPage(TestApp& app, const QString& name) {
    app.window->showPage(app.window->tabControlMain()->findChild<QWidget*>(name));
    if (currentPage(app) != name) qFatal("cannot show %s", qPrintable(name));
}

// Shows the window, so that every control has its real size and takes real clicks.
inline void showWindow(TestApp& app) {
    app.window->show();
    if (!QTest::qWaitForWindowExposed(app.window.get())) qFatal("the window does not show");
}

inline int introPage(TestApp& app) {
    return app.window->introPage()->tabControlIntro()->currentIndex() + 1;
}

// A vault with its settings row; doNotShowAgain decides whether the tour opens at login.
inline void makeVault(const TestVault& vault, int doNotShowAgain) {
    Database db;
    vault.create(db);
    db.exec(QStringLiteral("update settings set do_not_show_again_1 = ?"), {doNotShowAgain});
}

inline void writeIni(const TestVault& vault, const QByteArray& content) {
    QFile file(vault.iniPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write karvel.ini");
    }
}

}  // namespace karvel::test

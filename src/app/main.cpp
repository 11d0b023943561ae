#include <QIcon>

#include "app/Dialogs.h"
#include "app/KarvelApplication.h"
#include "app/MainWindow.h"
#include "passwords/MasterPasswordChange.h"
#include "platform/Config.h"
#include "platform/Error.h"
#include "platform/OwnerOnly.h"

int main(int argc, char** argv) {
    karvel::hardenProcess();
    karvel::KarvelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Karvel"));
    // Ties the window to the installed karvel.desktop (and so to its icon) on Wayland and X11.
    QGuiApplication::setDesktopFileName(QStringLiteral("karvel"));
    // The installed theme icon where there is one; run from the build tree, the built-in copy.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("karvel"), QIcon(QStringLiteral(":/icons/karvel.svg"))));

    karvel::QtDialogs dialogs;
    app.setErrorDialogs(&dialogs);
    karvel::Config config = karvel::Config::fromPlatform();
    // Before the first-run test: a password change cut off midway is undone or finished.
    try {
        karvel::recoverInterruptedPasswordChange(config.databasePath(),
                                                 karvel::passwordWorkFolder(config.sharedFolder));
    } catch (const karvel::Error& e) {
        dialogs.message(e.message());
    }
    karvel::AppContext context(std::move(config), dialogs);
    karvel::MainWindow window(context);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}

#include <QIcon>

#include "app/Dialogs.h"
#include "app/KarvelApplication.h"
#include "app/MainWindow.h"
#include "platform/Config.h"

int main(int argc, char** argv) {
    karvel::KarvelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Karvel"));
    // Ties the window to the installed karvel.desktop (and so to its icon) on Wayland and X11.
    QGuiApplication::setDesktopFileName(QStringLiteral("karvel"));
    // The installed theme icon where there is one; run from the build tree, the built-in copy.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("karvel"), QIcon(QStringLiteral(":/icons/karvel.svg"))));

    karvel::QtDialogs dialogs;
    app.setErrorDialogs(&dialogs);
    karvel::AppContext context(karvel::Config::fromPlatform(), dialogs);
    karvel::MainWindow window(context);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}

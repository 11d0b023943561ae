#include <QIcon>

#include "app/Dialogs.h"
#include "app/KarvelApplication.h"
#include "app/MainWindow.h"
#include "platform/Config.h"

int main(int argc, char** argv) {
    karvel::KarvelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Karvel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("karvel")));

    karvel::QtDialogs dialogs;
    app.setErrorDialogs(&dialogs);
    karvel::AppContext context(karvel::Config::fromPlatform(), dialogs);
    karvel::MainWindow window(context);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}

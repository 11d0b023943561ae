#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstring>

#include "app/Dialogs.h"
#include "app/KarvelApplication.h"
#include "app/MainWindow.h"
#include "passwords/MasterPasswordChange.h"
#include "platform/Config.h"
#include "platform/Error.h"
#include "platform/OwnerOnly.h"
#include "platform/VersionInfo.h"

namespace {

const char kHelp[] =
    "usage: karvel [--help] [--version] [Qt options]\n\n"
    "Karvel, a personal password vault: opens the vault window.\n\n"
    "  --help           show this help and end\n"
    "  --version        show the program's name and version and end\n"
    "  -platform NAME   the Qt platform to draw on (xcb, wayland, offscreen)\n\n"
    "The vault is karvel.db in your documents folder. karvel-cli runs the same\n"
    "operations from a terminal.\n";

// --help and --version answer before the application object exists, so no display is needed.
bool answeredBeforeStart(int argc, char** argv, int& status) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("karvel %s\n", qPrintable(karvel::GetAppVersionWindows()));
            status = 0;
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            status = 0;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    karvel::hardenProcess();
    int status = 0;
    if (answeredBeforeStart(argc, argv, status)) return status;

    karvel::KarvelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Karvel"));
    // Ties the window to the installed karvel.desktop (and so to its icon) on Wayland and X11.
    QGuiApplication::setDesktopFileName(QStringLiteral("karvel"));
    // The installed theme icon where there is one; run from the build tree, the built-in copy.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("karvel"), QIcon(QStringLiteral(":/icons/karvel.svg"))));

    // Qt's own texts in Portuguese (Debian ships Brazilian Portuguese only); without the file the
    // choosers stay in English.
    QTranslator qtPortuguese;
    const bool haveQtPortuguese = qtPortuguese.load(
        QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));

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
    if (haveQtPortuguese) dialogs.setQtTranslation(&qtPortuguese);
    karvel::MainWindow window(context);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}

/*
 * Catches any exception that escapes event delivery and shows its text through the dialogs when
 * they are set, or on stderr before that.
 */
#include "app/KarvelApplication.h"

#include <cstdio>

#include "app/Dialogs.h"
#include "platform/Error.h"

namespace karvel {

KarvelApplication::KarvelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KarvelApplication::notify(QObject* receiver, QEvent* event) {
    QString text;
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QCoreApplication::translate("karvel::KarvelApplication", "Unknown error");
    }
    if (dialogs_) {
        dialogs_->message(text);
    } else {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    // Returning false reports the event as unhandled, and the event loop carries on.
    return false;
}

}  // namespace karvel

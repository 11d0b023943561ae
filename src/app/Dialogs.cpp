#include "app/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace karvel {

void QtDialogs::message(const QString& text) {
    QMessageBox::information(parent_, QStringLiteral("Karvel"), text);
}

bool QtDialogs::askYesNo(const QString& text) {
    return QMessageBox::question(parent_, QStringLiteral("Karvel"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::openFile(const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, title, QString(), filter);
}

}  // namespace karvel

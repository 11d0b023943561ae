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

QString QtDialogs::saveFile(const QString& title, const QString& filter,
                            const QString& defaultSuffix) {
    QFileDialog dialog(parent_, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace karvel

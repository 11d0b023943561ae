#include "app/Dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <memory>

#include "app/AppContext.h"

namespace karvel {

namespace {

constexpr int kYesRow = 48;
constexpr int kNoRow = 49;

}  // namespace

void QtDialogs::message(const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Karvel"), text, QMessageBox::Ok,
                    parent_);
    // Messages carry names, lines and errors from peers, files and the network: never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QMessageBox* QtDialogs::makeQuestion(const QString& text) const {
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Karvel"), text,
                                QMessageBox::Yes | QMessageBox::No, parent_);
    // The question may quote names and texts from files: never markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    if (context_) {
        box->button(QMessageBox::Yes)
            ->setText(context_->translations.text(kYesRow, context_->language));
        box->button(QMessageBox::No)
            ->setText(context_->translations.text(kNoRow, context_->language));
    }
    return box;
}

bool QtDialogs::askYesNo(const QString& text) {
    const std::unique_ptr<QMessageBox> box(makeQuestion(text));
    box->exec();
    return box->clickedButton() == box->button(QMessageBox::Yes);
}

void QtDialogs::applyQtTranslation() const {
    if (!qtPortuguese_ || !context_) return;
    const bool wanted = context_->language == LangPT;
    if (wanted == qtPortugueseInstalled_) return;
    if (wanted) {
        QCoreApplication::installTranslator(qtPortuguese_);
    } else {
        QCoreApplication::removeTranslator(qtPortuguese_);
    }
    qtPortugueseInstalled_ = wanted;
}

QString QtDialogs::openFile(const QString& title, const QString& filter) {
    applyQtTranslation();
    return QFileDialog::getOpenFileName(parent_, title, QString(), filter);
}

QString QtDialogs::saveFile(const QString& title, const QString& filter,
                            const QString& defaultSuffix) {
    applyQtTranslation();
    QFileDialog dialog(parent_, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace karvel
